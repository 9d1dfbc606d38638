/*
 * Ties the elements the scanner stops at to the code that handles them. FullMode looks up a row,
 * holds as much text as the row asks for and calls its handler, which works on the shared
 * PartState and the edit list. Several handlers here only fit a function without a result to the
 * table's signature, or check the pitch change first.
 */
#include "musicxml/elements.h"

#include <array>

#include "music/numbers.h"
#include "musicxml/attributes_handler.h"
#include "musicxml/chord_handler.h"
#include "musicxml/concert_head.h"
#include "musicxml/instrument_handler.h"
#include "stream/tag_walker.h"

namespace notavo {

namespace {

std::optional<ReadFailure> enterPart(const HeldElement& held, PartState& state, EditList&) {
  const std::optional<Tag> open = TagWalker(held.text.substr(0, held.end), held.start).next();
  const auto id = open ? attributeOf(open->attributes, "id") : std::nullopt;
  // A part without an id is still entered, under an empty one.
  state.keys.enterPart(id ? id->value : std::string_view());
  return std::nullopt;
}

// The first failure ends the work, and the later steps do not run.
std::optional<ReadFailure> attributes(const HeldElement& held, PartState& state, EditList& edits) {
  // A transposing instrument's interval first: the keys before it move by it.
  if (state.keys.change() != PitchChange::kNone) {
    if (auto failure = rewriteConcertElements(held, state, edits)) return failure;
  } else {
    noteTransposes(held, state);
  }
  if (state.keys.instrument() != nullptr) {
    if (auto failure = rewriteForInstrument(held, state, edits)) return failure;
  }
  return rewriteAttributes(held, state, edits);
}

std::optional<ReadFailure> defaults(const HeldElement& held, PartState& state, EditList& edits) {
  // rewriteDefaults takes any change but kToWritten as one to concert pitch, so kNone must stop
  // here.
  if (state.keys.change() != PitchChange::kNone) rewriteDefaults(held, state, edits);
  return std::nullopt;
}

std::optional<ReadFailure> scorePart(const HeldElement& held, PartState& state, EditList& edits) {
  renameScorePart(held, state, edits);
  return std::nullopt;
}

std::optional<ReadFailure> creditOrParts(const HeldElement& held, PartState& state,
                                         EditList& edits) {
  // Called whatever the change: beforeCreditsOrParts checks it itself, and marks the header done
  // at the part list in each case.
  beforeCreditsOrParts(held, state, edits);
  return std::nullopt;
}

std::optional<ReadFailure> accidental(const HeldElement& held, PartState& state, EditList& edits) {
  rewriteAccidental(held, state, edits);
  return std::nullopt;
}

std::optional<ReadFailure> staff(const HeldElement& held, PartState& state, EditList&) {
  TagWalker walker(held.text.substr(0, held.end), held.start);
  const std::optional<Tag> open = walker.next();
  const std::optional<Tag> close = walker.next();
  if (open && close) {
    const auto number = parseWholeNumber(contentBetween(held.text, open->end, close->start).text);
    // "<staff>2</staff>" gives 2; zero, a negative or an unreadable number leaves the staff as it
    // was.
    if (number && *number > 0) state.note.staff = static_cast<int>(*number);
  }
  state.staffRead = true;
  return std::nullopt;
}

std::optional<ReadFailure> version(const HeldElement& held, PartState& state, EditList& edits) {
  // The way back keeps the raised version, as the score may hold other MusicXML 4 elements.
  if (state.keys.change() == PitchChange::kToConcert) raiseVersion(held, edits);
  return std::nullopt;
}

// FullMode keeps one bit for each row in sixteen bits and compares starts of at most sixteen
// bytes, which limits new rows. The last column must be true for a handler that changes keys,
// staves or the head's marks, since FullMode::rewrite calls refresh only then.
constexpr std::array<ElementRow, 15> kRows{{
    {FullTag::kNoteStart, "<note", Hold::kNothing, Needed::kAlways, nullptr, false},
    {FullTag::kNoteEnd, "</note", Hold::kNothing, Needed::kStavesDiffer, nullptr, false},
    {FullTag::kPart, "<part", Hold::kStartTag, Needed::kAlways, enterPart, true},
    {FullTag::kAttributes, "<attributes", Hold::kWhole, Needed::kAlways, attributes, true},
    {FullTag::kHarmony, "<harmony", Hold::kWhole, Needed::kAlways, rewriteHarmony, false},
    {FullTag::kNotations, "<notations", Hold::kWhole, Needed::kAlways, rewriteNotations, false},
    {FullTag::kAccidental, "<accidental", Hold::kWhole, Needed::kAlways, accidental, false},
    {FullTag::kStaff, "<staff", Hold::kWhole, Needed::kStaffMatters, staff, false},
    {FullTag::kDefaults, "<defaults", Hold::kWithLine, Needed::kHead, defaults, true},
    {FullTag::kCredit, "<credit", Hold::kStartTag, Needed::kHead, creditOrParts, true},
    {FullTag::kPartList, "<part-list", Hold::kStartTag, Needed::kHead, creditOrParts, true},
    {FullTag::kScorePart, "<score-part", Hold::kWhole, Needed::kHead, scorePart, false},
    {FullTag::kDoctype, "<!DOCTYPE", Hold::kStartTag, Needed::kHead, version, false},
    {FullTag::kPartwise, "<score-partwise", Hold::kStartTag, Needed::kHead, version, false},
    {FullTag::kTimewise, "<score-timewise", Hold::kStartTag, Needed::kHead, version, false},
}};

constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    // kNoteStart is 2, so row 2 must hold kPart, which is 4. A row left out at the end would hold
    // kNone and fail too.
    if (static_cast<std::size_t>(kRows[i].tag) != i + static_cast<std::size_t>(FullTag::kNoteStart))
      return false;
  }
  return true;
}
static_assert(rowsInOrder(), "rowOf finds a row by its place");

}  // namespace

std::span<const ElementRow> elementRows() { return kRows; }

// Needs a tag from kNoteStart on: kNone and kCut have no row, and the unsigned subtraction would
// wrap.
const ElementRow& rowOf(FullTag tag) {
  return kRows[static_cast<std::size_t>(tag) - static_cast<std::size_t>(FullTag::kNoteStart)];
}

}  // namespace notavo
