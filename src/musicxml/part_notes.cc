#include "musicxml/part_notes.h"

#include <algorithm>

#include "music/numbers.h"
#include "music/pitch_range.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Outside the elements read whole: parts, notes, attributes, the part
// list's entries and the markup that may hide them.
const TagSet& wantedTags() {
  static const TagSet kWanted("!?pnas");
  return kWanted;
}

void widen(std::optional<PitchSpan>& span, const SpelledPitch& pitch) {
  if (!span) {
    span = PitchSpan{pitch, pitch};
  } else if (semitonesOf(pitch) < semitonesOf(span->lowest)) {
    span->lowest = pitch;
  } else if (semitonesOf(pitch) > semitonesOf(span->highest)) {
    span->highest = pitch;
  }
}

}  // namespace

PartNotesFinder::PartNotesFinder()
    : events_(wantedTags(), [this](const ElementEvent& event) {
        read(event);
        events_.readWhole(inScorePart_ || inAttributes_ || note_.open);
      }) {}

bool PartNotesFinder::feed(std::string_view piece) { return events_.feed(piece); }

SpelledInterval PartNotesFinder::transposeOn(std::int64_t staff) const {
  SpelledInterval all;
  for (const auto& [on, interval] : transposes_) {
    if (on == staff) return interval;
    if (on == 0) all = interval;
  }
  return all;
}

void PartNotesFinder::read(const ElementEvent& event) {
  const std::string_view name = event.name;
  if (!event.end) {
    if (name == "part") {
      const auto id = attributeOf(event.attributes, "id");
      const std::string wanted = id ? withEntitiesResolved(id->value) : std::string();
      auto found = std::find_if(notes_.parts.begin(), notes_.parts.end(),
                                [&](const PartNotes& part) { return part.id == wanted; });
      if (found == notes_.parts.end()) {
        notes_.parts.emplace_back().id = wanted;
        found = notes_.parts.end() - 1;
        transposes_.clear();
      }
      part_ = &*found;
    } else if (name == "score-part") {
      const auto id = attributeOf(event.attributes, "id");
      inScorePart_ = true;
      notes_.listed.push_back(ListedPart{id ? withEntitiesResolved(id->value) : "", {}, {}});
    } else if (name == "note") {
      note_ = ReadNote{};
      note_.open = part_ != nullptr;
    } else if (name == "attributes") {
      inAttributes_ = part_ != nullptr;
    } else if (inAttributes_ && name == "key") {
      inKey_ = !part_->fifths;
    } else if (inAttributes_ && name == "transpose") {
      inTranspose_ = true;
      transpose_ = ReadTranspose{};
      const auto number = attributeOf(event.attributes, "number");
      if (number) transpose_.staff = parseWholeNumber(number->value).value_or(0);
    } else if (note_.open && name == "cue") {
      note_.cue = true;
    } else if (note_.open && name == "pitch") {
      note_.pitched = true;
    }
    return;
  }
  const std::string_view text = event.content;
  if (inScorePart_) {
    if (name == "score-part") inScorePart_ = false;
    ListedPart& listed = notes_.listed.back();
    if (name == "part-name" && listed.name.empty()) listed.name = withEntitiesResolved(text);
    if (name == "part-abbreviation" && listed.abbreviation.empty()) {
      listed.abbreviation = withEntitiesResolved(text);
    }
    return;
  }
  if (note_.open) {
    if (name == "note") {
      noteEnd();
    } else if (name == "step" && text.size() == 1) {
      note_.letter = letterOf(text[0]).value_or(0);
    } else if (name == "alter") {
      note_.alter = parseDecimalAlter(text).value_or(DecimalAlter{});
    } else if (name == "octave") {
      note_.octave = parseWholeNumber(text).value_or(0);
    } else if (name == "staff") {
      note_.staff = parseWholeNumber(text).value_or(1);
    }
    return;
  }
  if (!inAttributes_) return;
  if (name == "attributes") {
    inAttributes_ = inKey_ = inTranspose_ = false;
  } else if (inKey_ && name == "fifths") {
    part_->fifths = parseWholeNumber(text);
    part_->transposeAtKey = transposeOn(1);
  } else if (inKey_ && name == "mode") {
    part_->mode = withEntitiesResolved(text);
  } else if (name == "key") {
    inKey_ = false;
  } else if (inTranspose_ && name == "diatonic") {
    transpose_.diatonic = parseWholeNumber(text).value_or(0);
  } else if (inTranspose_ && name == "chromatic") {
    transpose_.chromatic = parseWholeNumber(text).value_or(0);
  } else if (inTranspose_ && name == "octave-change") {
    transpose_.octaves = parseWholeNumber(text).value_or(0);
  } else if (name == "transpose") {
    inTranspose_ = false;
    const SpelledInterval interval{transpose_.diatonic + 7 * transpose_.octaves,
                                   transpose_.chromatic + 12 * transpose_.octaves};
    // One for every staff replaces those of single staves.
    if (transpose_.staff == 0) transposes_.clear();
    std::erase_if(transposes_, [&](const auto& known) { return known.first == transpose_.staff; });
    transposes_.emplace_back(transpose_.staff, interval);
  }
}

void PartNotesFinder::noteEnd() {
  const ReadNote note = note_;
  note_ = ReadNote{};
  if (!note.pitched || note.cue) return;
  // Octaves as written stay small: a digit, or a number of a few digits.
  const std::int64_t octave = std::clamp<std::int64_t>(note.octave, -100, 100);
  const SpelledPitch written{kLettersPerOctave * octave + note.letter, note.alter};
  ++part_->notes;
  widen(part_->written, written);
  const SpelledPitch sounding = movePitch(written, transposeOn(note.staff));
  widen(part_->sounding, sounding);
  ++part_->soundingCounts[semitonesOf(sounding)];
}

}  // namespace notavo
