/*
 * Measures each part of a score from its bytes, without building a tree. Pieces given to feed go
 * through the element events to read, which keeps track of the current part, its key and the
 * transposes in force, and hands each whole note to measureNote. That works out the written and
 * sounding pitch and widens the part's spans with them. A note is measured by the transposes
 * already read, so the score must be fed in document order.
 */
#include "musicxml/part_notes.h"

#include <algorithm>

#include "music/numbers.h"
#include "music/pitch_range.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Outside the elements read whole: parts, notes, attributes, the part
// list's entries and the markup that may hide them.
const TagSet& wantedTags() {
  static const TagSet kWanted("!?pnas");
  return kWanted;
}

// `pitch`, `height` semitones high, taken into `span`.
void widen(std::optional<PitchSpan>& span, const SpelledPitch& pitch, double height) {
  // The first pitch is both ends. After it the comparisons are strict, so the first spelling of a
  // height stays: C sharp and then D flat, both at 61, leave C sharp.
  if (!span) {
    span = PitchSpan{pitch, pitch, height, height};
  } else if (height < span->lowestHeight) {
    span->lowest = pitch;
    span->lowestHeight = height;
  } else if (height > span->highestHeight) {
    span->highest = pitch;
    span->highestHeight = height;
  }
}

}  // namespace

PartNotesFinder::PartNotesFinder()
    : events_(wantedTags(), [this](const ElementEvent& event) {
        // The event is read first because it sets the two flags. Inside a part list entry or
        // attributes the plain child elements are needed, and their names can start with letters
        // outside the wanted set.
        read(event);
        events_.readWhole(inScorePart_ || inAttributes_);
      }) {}

namespace {

// True when the tag at `lt` of `text` is named `name`.
bool tagNamed(std::string_view text, std::size_t lt, std::string_view name) {
  // A name cut off by the end of the text is no match, and this check also keeps the loop below
  // within bounds. The character after the name must end it, so "pitch" does not match a longer
  // name that begins with it.
  const std::size_t after = lt + 1 + name.size();
  if (after >= text.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (text[lt + 1 + i] != name[i]) return false;
  }
  return isNameEnd(text[after]);
}

// The text of the simple element whose tag starts at `lt`, up to the next
// '<'; and where that '<' stands (npos when none).
std::string_view simpleText(std::string_view text, std::size_t lt, std::size_t& next) {
  const std::size_t gt = text.find('>', lt);
  // For "<step>G</step>" at 0, `gt` is 5 and `next` is 7, which leaves the one character between
  // them.
  next = gt == std::string_view::npos ? gt : text.find('<', gt);
  if (next == std::string_view::npos) return {};
  return trimmed(text.substr(gt + 1, next - gt - 1));
}

}  // namespace

void PartNotesFinder::measureNote(std::string_view note) {
  // In a note only its cue mark, pitch and staff matter: a vector search
  // goes from one to the next, and the pitch's own elements are read as
  // they come.
  static const TagSet kInNote("cps");
  bool pitched = false;
  int letter = 0;
  std::int64_t octave = 0, staff = 1;
  DecimalAlter alter;
  bool inPitch = false;
  // Starts past the note's own '<'. Nothing is stored until the loop ends, so a cue mark drops the
  // note wherever it stands.
  for (std::size_t pos = 1;;) {
    const std::size_t lt = inPitch ? note.find('<', pos) : findTagStartingWith(note, pos, kInNote);
    if (lt == std::string_view::npos || lt + 1 >= note.size()) break;
    pos = lt + 1;
    const char kind = note[lt + 1];
    if (inPitch) {
      // An element that is not read moves on by one character only; one that is read moves on to
      // the '<' after its text, usually its own end tag.
      std::size_t next = lt + 1;
      if (kind == '/') {
        // `lt + 1` is the slash, so the name is compared from just after it. Once the pitch
        // closes, the faster search takes over again.
        inPitch = !tagNamed(note, lt + 1, "pitch");
      } else if (kind == 's' && tagNamed(note, lt, "step")) {
        const std::string_view step = simpleText(note, lt, next);
        letter = step.size() == 1 ? letterOf(step[0]).value_or(0) : 0;
      } else if (kind == 'a' && tagNamed(note, lt, "alter")) {
        alter = parseDecimalAlter(simpleText(note, lt, next)).value_or(DecimalAlter{});
      } else if (kind == 'o' && tagNamed(note, lt, "octave")) {
        octave = parseWholeNumber(simpleText(note, lt, next)).value_or(0);
      }
      if (next == std::string_view::npos) break;
      pos = next;
      continue;
    }
    if (kind == 'c' && tagNamed(note, lt, "cue")) return;  // a cue note is left out
    if (kind == 'p' && tagNamed(note, lt, "pitch")) pitched = inPitch = true;
    if (kind == 's' && tagNamed(note, lt, "staff")) {
      std::size_t next = 0;
      staff = parseWholeNumber(simpleText(note, lt, next)).value_or(1);
    }
  }
  // Rests and unpitched notes end here and are not counted.
  if (!pitched) return;
  // Octaves as written stay small: a digit, or a number of a few digits.
  octave = std::clamp<std::int64_t>(octave, -100, 100);
  const SpelledPitch written{kLettersPerOctave * octave + letter, alter};
  ++part_->notes;
  const SpelledInterval shift = transposeOn(staff);
  const double writtenHeight = semitonesOf(written);
  widen(part_->written, written, writtenHeight);
  // The height is the written one plus the interval's semitones: written at 60 with a transpose of
  // -2, the note sounds at 58.
  const SpelledPitch sounding = shift == SpelledInterval{} ? written : movePitch(written, shift);
  const double height = writtenHeight + static_cast<double>(shift.semitones);
  widen(part_->sounding, sounding, height);
  ++part_->soundingCounts[height];
}

bool PartNotesFinder::feed(std::string_view piece) { return events_.feed(piece); }

// An interval for the staff itself wins over one for every staff, whichever was read first. With
// neither, the result is a zero interval.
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
      // Set only after a possible emplace_back, which can move the vector's entries and leave an
      // older pointer dangling.
      part_ = &*found;
    } else if (name == "score-part") {
      const auto id = attributeOf(event.attributes, "id");
      inScorePart_ = true;
      notes_.listed.push_back(ListedPart{id ? withEntitiesResolved(id->value) : "", {}, {}});
    } else if (name == "note") {
      // Held so that its end event brings the note's full content to measureNote.
      if (part_ != nullptr) events_.holdWhole();
    } else if (name == "attributes") {
      // True only inside a part, so the branches that depend on it can use `part_` without a null
      // check.
      inAttributes_ = part_ != nullptr;
    } else if (inAttributes_ && name == "key") {
      // Only a key met while no fifths are known is read. The flag lasts until that key ends, so
      // its mode is still taken after its fifths.
      inKey_ = !part_->fifths;
    } else if (inAttributes_ && name == "transpose") {
      inTranspose_ = true;
      transpose_ = ReadTranspose{};
      const auto number = attributeOf(event.attributes, "number");
      // Without a readable number the staff stays 0, which means every staff.
      if (number) transpose_.staff = parseWholeNumber(number->value).value_or(0);
    }
    return;
  }
  const std::string_view text = event.content;
  if (inScorePart_) {
    if (name == "score-part") inScorePart_ = false;
    // There is an entry to take, since the flag is set only where one is added.
    ListedPart& listed = notes_.listed.back();
    if (name == "part-name" && listed.name.empty()) listed.name = withEntitiesResolved(text);
    if (name == "part-abbreviation" && listed.abbreviation.empty()) {
      listed.abbreviation = withEntitiesResolved(text);
    }
    return;
  }
  if (name == "note" && part_ != nullptr) {
    measureNote(text);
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
    // Octaves are folded into both counts: diatonic -1, chromatic -2 and octave change -1 give -8
    // letters and -14 semitones.
    const SpelledInterval interval{transpose_.diatonic + 7 * transpose_.octaves,
                                   transpose_.chromatic + 12 * transpose_.octaves};
    // One for every staff replaces those of single staves.
    if (transpose_.staff == 0) transposes_.clear();
    // A staff has at most one entry, so a repeated transpose replaces the earlier one instead of
    // adding to it.
    std::erase_if(transposes_, [&](const auto& known) { return known.first == transpose_.staff; });
    transposes_.emplace_back(transpose_.staff, interval);
  }
}

}  // namespace notavo
