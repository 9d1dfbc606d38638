#include "musicxml/chord_handler.h"

#include <algorithm>
#include <vector>

#include "music/numbers.h"
#include "musicxml/chord_text.h"
#include "musicxml/messages.h"
#include "musicxml/note_handlers.h"
#include "stream/byte_words.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// A chord's root or bass as read: the step element (with its attributes and
// where its end tag ends) and the alter element, if any.
struct ChordNote {
  std::string_view prefix;  // "root" or "bass"
  Content step;
  std::string_view stepAttributes;
  std::size_t stepEnd = 0;
  std::optional<Content> alter;
  std::size_t alterStart = 0, alterEnd = 0;
};

// Moves a chord's root or bass by the interval of its letter, which
// `interval` is set to.
std::optional<ReadFailure> rewriteChordNote(std::string_view text, const ChordNote& chord,
                                            const LetterIntervals& intervals,
                                            SpelledInterval& interval, EditList& edits,
                                            std::optional<ReadFailure>& warning) {
  const std::optional<int> letter =
      chord.step.text.size() == 1 ? letterOf(chord.step.text[0]) : std::nullopt;
  if (!letter) return ReadFailure{chord.step.at, std::string(messages::kBadChordStep)};
  std::optional<DecimalAlter> alter = DecimalAlter{};
  if (chord.alter) alter = parseDecimalAlter(chord.alter->text);
  if (!alter) return ReadFailure{chord.alter->at, std::string(messages::kBadChordAlter)};
  interval = intervals.of(*letter, *alter);
  const SpelledPitch moved = movePitch(SpelledPitch{*letter, *alter}, interval);
  edits.add(chord.step.at, chord.step.text.size(), std::string(1, moved.letterName()));
  // A printed name follows in the style it was written in; one that cannot be
  // read goes (the notation program then prints the moved step), and the
  // console says so. An empty one prints nothing, and stays.
  if (const auto printed = attributeOf(chord.stepAttributes, "text");
      printed && !printed->value.empty()) {
    const ChordStep from{*letter, alter->whole()};
    const ChordStep to{moved.letter(), moved.alter.whole()};
    if (auto renamed = renamedAsWritten(printed->value, from, to)) {
      const std::size_t at = static_cast<std::size_t>(printed->value.data() - text.data());
      edits.add(at, printed->value.size(), std::move(*renamed));
    } else {
      dropAttribute(text, chord.stepAttributes, "text", edits);
      if (!warning) {
        const std::size_t at = static_cast<std::size_t>(printed->value.data() - text.data());
        warning = ReadFailure{at, std::string(messages::kChordTextDropped)};
      }
    }
  }
  const std::string newAlter = moved.alter.text();
  if (chord.alter && !newAlter.empty()) {
    edits.add(chord.alter->at, chord.alter->text.size(), newAlter);
  } else if (chord.alter) {
    // The alter goes, with its line where it has one of its own.
    std::size_t from = chord.alterStart;
    if (const auto start = indentStart(text, from, false)) from = *start - 1;
    if (from > 0 && text[from - 1] == '\r') --from;
    edits.add(from, chord.alterEnd - from, {});
  } else if (!newAlter.empty()) {
    // A new alter behind the step, on a line of its own where the step has one.
    const std::string element = "<" + std::string(chord.prefix) + "-alter>" + newAlter + "</" +
                                std::string(chord.prefix) + "-alter>";
    const std::size_t stepStart = text.rfind('<', chord.step.at == 0 ? 0 : chord.step.at - 1);
    std::string line;
    if (const auto start = indentStart(text, stepStart, false)) {
      const bool crlf = *start >= 2 && text[*start - 2] == '\r';
      line = crlf ? "\r\n" : "\n";
      line += text.substr(*start, stepStart - *start);
    }
    edits.add(chord.stepEnd, 0, line + element);
  }
  return std::nullopt;
}

// A chord diagram (<frame>) moves with its chord: every fret of its notes by
// `semitones`, or, where one would fall below 0, the whole shape an octave
// higher up the neck; its first fret in step. Strings and fingerings stay.
std::optional<ReadFailure> moveFrame(const std::vector<Content>& frets,
                                     const std::optional<Content>& firstFret,
                                     std::int64_t semitones, EditList& edits) {
  if (frets.empty()) return std::nullopt;
  std::vector<std::int64_t> values;
  std::int64_t lowest = 0;
  for (const Content& fret : frets) {
    const std::optional<std::int64_t> value = parseWholeNumber(fret.text);
    if (!value) return ReadFailure{fret.at, std::string(messages::kBadFret)};
    values.push_back(*value);
    lowest = values.size() == 1 ? *value : std::min(lowest, *value);
  }
  std::int64_t shift = semitones;
  while (lowest + shift < 0) shift += 12;
  for (std::size_t i = 0; i < frets.size(); ++i) {
    edits.add(frets[i].at, frets[i].text.size(), std::to_string(values[i] + shift));
  }
  if (firstFret) {
    const std::optional<std::int64_t> value = parseWholeNumber(firstFret->text);
    if (!value) return ReadFailure{firstFret->at, std::string(messages::kBadFret)};
    edits.add(firstFret->at, firstFret->text.size(),
              std::to_string(std::max<std::int64_t>(1, *value + shift)));
  }
  return std::nullopt;
}

// The simple children of a harmony that matter, by name.
enum class Child {
  kNone,
  kRootStep,
  kRootAlter,
  kBassStep,
  kBassAlter,
  kNumeralFifths,
  kStaff,
  kFret,
  kFirstFret
};
Child childNamed(std::string_view name) {
  // Told apart by their length first.
  switch (name.size()) {
    case 4:
      return sameShortText(name, "fret") ? Child::kFret : Child::kNone;
    case 5:
      return sameShortText(name, "staff") ? Child::kStaff : Child::kNone;
    case 9:
      return sameShortText(name, "root-step")   ? Child::kRootStep
             : sameShortText(name, "bass-step") ? Child::kBassStep
                                                : Child::kNone;
    case 10:
      return sameShortText(name, "root-alter")   ? Child::kRootAlter
             : sameShortText(name, "bass-alter") ? Child::kBassAlter
             : sameShortText(name, "first-fret") ? Child::kFirstFret
                                                 : Child::kNone;
    case 14:
      return sameShortText(name, "numeral-fifths") ? Child::kNumeralFifths : Child::kNone;
    default:
      return Child::kNone;
  }
}

// What a harmony holds that moves, as its simple children are read.
struct HarmonyParts {
  std::vector<ChordNote> notes;
  std::vector<Content> numeralFifths, frameFrets;
  std::optional<Content> firstFret;
  int staff = 1;

  // Takes the simple child `name` of kind `child` (its start tag's
  // attributes, where that starts, its content and where its end tag ends).
  void take(Child child, std::string_view name, std::string_view attributes, std::size_t openStart,
            const Content& content, std::size_t closeEnd) {
    switch (child) {
      case Child::kRootStep:
      case Child::kBassStep:
        notes.push_back(ChordNote{name.substr(0, 4), content, attributes, closeEnd, {}, 0, 0});
        break;
      case Child::kRootAlter:
      case Child::kBassAlter:
        if (!notes.empty() && sameShortText(notes.back().prefix, name.substr(0, 4))) {
          notes.back().alter = content;
          notes.back().alterStart = openStart;
          notes.back().alterEnd = closeEnd;
        }
        break;
      case Child::kNumeralFifths:
        numeralFifths.push_back(content);
        break;
      case Child::kStaff:
        staff = static_cast<int>(parseWholeNumber(content.text).value_or(1));
        break;
      case Child::kFret:  // a <frame-note>'s: a harmony has no other
        frameFrets.push_back(content);
        break;
      case Child::kFirstFret:
        firstFret = content;
        break;
      case Child::kNone:
        break;
    }
  }
};

// Reads the harmony text[start, end) tag by tag.
void walkHarmony(std::string_view text, std::size_t start, std::size_t end, HarmonyParts& parts) {
  TagWalker walker(text.substr(0, end), start);
  std::string_view open, openAttributes;
  std::size_t openEnd = 0, openStart = 0;
  while (const std::optional<Tag> tag = walker.next()) {
    if (tag->kind == Tag::Kind::kStart) {
      open = tag->name;
      openAttributes = tag->attributes;
      openEnd = tag->end;
      openStart = tag->start;
      continue;
    }
    if (tag->kind == Tag::Kind::kEmpty || !sameShortText(tag->name, open)) continue;
    const Child child = childNamed(tag->name);
    if (child == Child::kNone) continue;
    parts.take(child, tag->name, openAttributes, openStart,
               contentBetween(text, openEnd, tag->start), tag->end);
  }
}

// Reads the harmony text[start, end) as walking it would, but going only
// from one tag whose name may matter to the next: true when each child that
// matters is a start tag, its text and its end tag. False, for the harmony to
// be walked, where markup (which may hide tags) or a child that matters
// holding more than text stands in it.
bool readHarmonyQuickly(std::string_view text, std::size_t start, std::size_t end,
                        HarmonyParts& parts) {
  static const TagSet kMarkup("!?"), kMayMatter("rbnsf");
  const std::string_view element = text.substr(0, end);
  if (findTagStartingWith(element, start, kMarkup) != std::string_view::npos) return false;
  for (std::size_t at = findTagStartingWith(element, start + 1, kMayMatter);
       at != std::string_view::npos;) {
    const std::optional<Tag> tag = tagAt(element, at);
    if (!tag) return false;
    std::size_t next = tag->end;
    if (const Child child = tag->kind == Tag::Kind::kStart ? childNamed(tag->name) : Child::kNone;
        child != Child::kNone) {
      const std::size_t endTag = findByte(element, tag->end, '<');
      const std::optional<std::size_t> endSize = endTagSize(element.substr(endTag), tag->name);
      if (!endSize) return false;
      next = endTag + *endSize;
      parts.take(child, tag->name, tag->attributes, at, contentBetween(text, tag->end, endTag),
                 next);
    }
    at = findTagStartingWith(element, next, kMayMatter);
  }
  return true;
}

// Adds to `edits` what changes in the held <harmony>, read anew; `staff` is
// set to its staff.
std::optional<ReadFailure> rewriteHarmonyAnew(const HeldElement& held, PartState& state,
                                              EditList& edits, int& staff) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  PartContext& keys = state.keys;
  std::optional<ReadFailure>& warning = state.warning;
  HarmonyParts parts;
  if (!readHarmonyQuickly(text, start, end, parts)) {
    parts = HarmonyParts{};
    walkHarmony(text, start, end, parts);
  }
  staff = parts.staff;
  const LetterIntervals intervals = keys.intervalFor(parts.staff);
  // A diagram moves as its root does.
  SpelledInterval interval = intervals.of(0), moved;
  for (const ChordNote& note : parts.notes) {
    if (auto failure = rewriteChordNote(text, note, intervals, moved, edits, warning)) {
      return failure;
    }
    if (sameShortText(note.prefix, "root")) interval = moved;
  }
  // A key of numerals stays where keys stay.
  if (intervals.keysStay) parts.numeralFifths.clear();
  for (const Content& fifths : parts.numeralFifths) {
    const std::optional<std::int64_t> value = parseWholeNumber(fifths.text);
    if (!value) return ReadFailure{fifths.at, std::string(messages::kBadFifths)};
    edits.add(fifths.at, fifths.text.size(), std::to_string(moveKey(*value, interval).fifths));
  }
  return moveFrame(parts.frameFrets, parts.firstFret, interval.semitones, edits);
}

}  // namespace

std::optional<ReadFailure> rewriteHarmony(const HeldElement& held, PartState& state,
                                          EditList& edits) {
  // A chord symbol written before, where its staff moves as it did then,
  // changes as it did then.
  const std::string_view element = held.text.substr(held.start, held.end - held.start);
  if (const RewriteMemo::Entry* known = state.harmonies.find(element);
      known && known->intervals == state.keys.intervalFor(known->staff)) {
    RewriteMemo::replay(*known, held.start, edits);
    return std::nullopt;
  }
  const std::size_t first = edits.size();
  const bool warned = state.warning.has_value();
  int staff = 1;
  std::optional<ReadFailure> failure = rewriteHarmonyAnew(held, state, edits, staff);
  // Kept where it gave no failure and no warning, which only a reading
  // would give again.
  if (!failure && !warned && !state.warning) {
    state.harmonies.keep(element, held.start, staff, state.keys.intervalFor(staff), edits, first);
  }
  return failure;
}

}  // namespace notavo
