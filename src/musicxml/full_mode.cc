#include "musicxml/full_mode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "musicxml/attributes_handler.h"
#include "musicxml/chord_handler.h"
#include "musicxml/concert_handler.h"
#include "stream/byte_words.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// The bytes behind '<' of the tags the scanner stops at in any mode (a
// measure's only for its banner), and of the rows of the table needed at
// `needed`.
std::string secondsFor(Needed needed, Measures measures) {
  std::string seconds = measures == Measures::kStop ? "!?pm" : "!?p";
  for (const ElementRow& row : elementRows()) {
    if (row.needed <= needed && seconds.find(row.start[1]) == std::string::npos) {
      seconds.push_back(row.start[1]);
    }
  }
  return seconds;
}

// The name of a held element's tag.
std::string_view nameOf(const ElementRow& row) {
  return row.start.substr(row.start[1] == '/' ? 2 : 1);
}

}  // namespace

FullMode::FullMode(const FullTransposition& transposition, Measures measures)
    : state_{PartContext(transposition), NoteState{}, false, std::nullopt, ConcertMarks{}, {}},
      measures_(measures) {
  refresh();
}

namespace {

// The sets of bytes the scanner stops at, by what is needed, stopping at
// measures or passing them.
struct SecondsBy {
  explicit SecondsBy(Measures measures)
      : oneStaff(secondsFor(Needed::kAlways, measures)),
        staves(secondsFor(Needed::kStaffMatters, measures)),
        noteEnds(secondsFor(Needed::kStavesDiffer, measures)),
        head(secondsFor(Needed::kHead, measures)) {}
  TagSet oneStaff, staves, noteEnds, head;
};

}  // namespace

void FullMode::refresh() {
  static const SecondsBy kStopping(Measures::kStop), kPassing(Measures::kPass);
  const SecondsBy& sets = measures_ == Measures::kStop ? kStopping : kPassing;
  stavesDiffer_ = state_.keys.stavesDiffer();
  everyStaff_ = state_.keys.sameOnEveryStaff();
  fretInterval_.reset();
  if (headWanted()) {
    seconds_ = &sets.head;
  } else if (stavesDiffer_) {
    seconds_ = &sets.noteEnds;
  } else {
    seconds_ = state_.keys.staffMatters() ? &sets.staves : &sets.oneStaff;
  }
}

namespace {

// The rows of the table as the classifier reads them: for each byte behind
// '<', a bit for each row whose tag has it; for each row, its name as words.
struct RowWords {
  std::array<std::uint16_t, 128> bySecond{};
  std::array<WordLiteral, 16> rows{};
};

const RowWords& rowWords() {
  static const RowWords kWords = [] {
    RowWords words;
    const std::span<const ElementRow> all = elementRows();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::string_view name = all[i].start;
      words.bySecond[static_cast<unsigned char>(name[1]) & 0x7F] |=
          static_cast<std::uint16_t>(1u << i);
      words.rows[i] = wordLiteral(name);
    }
    return words;
  }();
  return kWords;
}

// True when `rest`, longer than `name`, starts with it; `words` are the
// name's.
[[gnu::always_inline]] inline bool startsWithName(std::string_view rest, std::string_view name,
                                                  const WordLiteral& words) {
  // A word or two where the text allows: the names are at most sixteen bytes.
  if (rest.size() >= 16) return startsWithWords(rest, words);
  for (std::size_t i = 2; i < name.size(); ++i) {
    if (rest[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

FullTag FullMode::classify(std::string_view rest, bool atEnd) const {
  if (rest.size() < 2) return atEnd ? FullTag::kNone : FullTag::kCut;
  static_assert(
      static_cast<std::size_t>(FullTag::kTimewise) - static_cast<std::size_t>(FullTag::kNoteStart) <
          16,
      "a bit for each row");
  const auto second = static_cast<unsigned char>(rest[1]);
  if (second >= 0x80) return FullTag::kNone;
  const RowWords& words = rowWords();
  const std::span<const ElementRow> all = elementRows();
  // Only the rows whose tag has this byte behind '<'.
  for (unsigned rows = words.bySecond[second]; rows != 0; rows &= rows - 1) {
    const auto at = static_cast<std::size_t>(std::countr_zero(rows));
    const ElementRow& row = all[at];
    const std::string_view name = row.start;
    if (row.needed == Needed::kHead && !headWanted()) continue;
    if (rest.size() <= name.size()) {
      if (!atEnd && name.starts_with(rest)) return FullTag::kCut;
      continue;
    }
    if (startsWithName(rest, name, words.rows[at]) && isNameEnd(rest[name.size()])) return row.tag;
  }
  return FullTag::kNone;
}

std::optional<std::size_t> FullMode::endOf(FullTag tag, std::string_view text, std::size_t start,
                                           EndSearch& search) {
  const std::optional<std::size_t> end = elementEnd(tag, text, start, search);
  if (!end || rowOf(tag).hold != Hold::kWithLine) return end;
  // The blanks behind it, and the line end where one follows them.
  std::size_t after = *end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after < text.size() && text[after] == '\r') ++after;
  if (after == text.size()) {
    // What follows is still to come: the end tag is found again then.
    search.from = std::max(start + 1, text.rfind('<', *end - 1));
    return std::nullopt;
  }
  return text[after] == '\n' ? after + 1 : *end;
}

std::optional<std::size_t> FullMode::elementEnd(FullTag tag, std::string_view text,
                                                std::size_t start, EndSearch& search) {
  const std::optional<std::size_t> startTagEnd = tagEnd(text, start);
  if (!startTagEnd) return std::nullopt;
  const ElementRow& row = rowOf(tag);
  if (row.hold == Hold::kStartTag || text[*startTagEnd - 2] == '/') return startTagEnd;
  const std::string_view name = nameOf(row);
  std::size_t from = std::max(search.from, *startTagEnd);
  // Nearly always the end tag is the first "</name>" and no markup stands
  // before it that could hide one: a search for markup and the end tags that
  // start as the name does finds it.
  const char* const bytes = text.data();
  while (!search.walking) {
    const std::size_t at = findEndTagOrMarkup(text, from, name[0]);
    if (at == std::string_view::npos) {
      search.from = text.size();
      return std::nullopt;
    }
    const std::string_view rest(bytes + at + 1, text.size() - at - 1);
    if (rest.empty()) {
      search.from = at;  // the byte that tells is still to come
      return std::nullopt;
    }
    if (rest[0] == '!' || rest[0] == '?') {
      // Markup may hide tags: they are walked from the start tag on.
      search.walking = true;
      from = *startTagEnd;
      break;
    }
    if (rest[0] == '/') {
      const std::string_view after(rest.data() + 1, rest.size() - 1);
      if (after.size() <= name.size() && name.starts_with(after)) {
        search.from = at;  // perhaps the end tag, cut short
        return std::nullopt;
      }
      if (startsWithShort(after, name)) {
        // "</name>", or with blanks before its '>' as XML allows.
        std::size_t close = name.size();
        while (close < after.size() && isXmlSpace(after[close])) ++close;
        if (close == after.size()) {
          search.from = at;  // the byte that tells is still to come
          return std::nullopt;
        }
        if (after[close] == '>') return at + 2 + close + 1;
      }
    }
    from = at + 1;
  }
  TagWalker walker(text, from);
  while (const std::optional<Tag> found = walker.next()) {
    if (found->kind == Tag::Kind::kEnd && found->name == name) return found->end;
  }
  search.from = walker.position();
  return std::nullopt;
}

void FullMode::settleFretInterval() {
  // Frets move by the part's interval, pitch or not. (Its first note
  // settles the interval of a part without a key.)
  fretInterval_ = state_.keys.partInterval();
  if (state_.keys.keysStay()) fretInterval_->semitones = 0;  // a fret without a pitch stays
  everyStaff_ = state_.keys.sameOnEveryStaff();
}

const Instrument* FullMode::transposeOwed() {
  const Instrument* instrument = state_.keys.instrument();
  if (instrument == nullptr || !instrument->transposes()) return nullptr;
  return state_.keys.firstAttributesOfInstrument() ? instrument : nullptr;
}

void FullMode::notePitched(const RespelledPitch& pitch) {
  notePitched(pitch.oldSpelling, pitch.newSpelling,
              state_.keys.intervalFor(state_.note.staff)
                  .of(pitch.oldSpelling.letter(), pitch.oldSpelling.alter));
}

std::optional<ReadFailure> FullMode::rewrite(FullTag tag, std::string_view text, std::size_t start,
                                             std::size_t end, EditList& edits,
                                             bool textStartsLine) {
  const ElementRow& row = rowOf(tag);
  if (!row.handler) return std::nullopt;
  std::optional<ReadFailure> failure =
      row.handler(HeldElement{text, start, end, textStartsLine}, state_, edits);
  if (row.changesPart) refresh();
  return failure;
}

void FullMode::attributesFromHere(std::string_view element) {
  const HeldElement held{element, 0, element.size(), true};
  // The interval first, as for the element where it stands: the keys move
  // by it.
  if (state_.keys.change() != PitchChange::kNone) {
    // Its marks, warnings and failures are the element's, where it stands.
    EditList unused;
    const ConcertMarks marks = state_.concert;
    const std::optional<ReadFailure> warning = state_.warning;
    (void)rewriteConcertElements(held, state_, unused);
    state_.concert = marks;
    state_.warning = warning;
  } else if (state_.keys.instrument() == nullptr) {
    // (A part written for another instrument takes that one's interval
    // where the element stands.)
    noteTransposes(held, state_);
  }
  for (std::size_t at = findStartTag(element, 0, "key"); at != std::string_view::npos;
       at = findStartTag(element, at + 1, "key")) {
    takeInKey(element.substr(at), state_.keys);
  }
  refresh();
}

}  // namespace notavo
