/*
 * Recognises the tags that matter to a musician's transposition and hands each element to the code
 * that rewrites it. classify names the tag, or says that more bytes are needed; rewrite then takes
 * the whole element and notes its changes as edits. Between calls, note_ carries the staff,
 * spellings and interval of the current note, which its notations and accidental are rewritten by,
 * so noteStarts must come before anything else of a note.
 */
#include "transpose/full_mode.h"

#include "transpose/chord_handler.h"
#include "transpose/key_handler.h"
#include "transpose/tag_readers.h"
#include "transpose/tag_walker.h"

namespace notavo {

namespace {

struct NamedTag {
  std::string_view name;
  FullTag tag;
};
constexpr NamedTag kNamedTags[] = {
    {"<note", FullTag::kNoteStart},     {"</note", FullTag::kNoteEnd},
    {"<part", FullTag::kPart},          {"<attributes", FullTag::kAttributes},
    {"<harmony", FullTag::kHarmony},    {"<notations", FullTag::kNotations},
    {"<accidental", FullTag::kAccidental}, {"<staff", FullTag::kStaff},
};
// Enough bytes to tell any of them: the longest name and the byte behind it.
constexpr std::size_t kLongestName = 12;

}  // namespace

FullMode::FullMode(const FullTransposition& transposition) : keys_(transposition) {}

std::string_view FullMode::secondBytes() const {
  // '!' '?' 'p' 'm' as in plain mode; then attributes and accidentals, chord
  // symbols, notes and notations; staves and note ends only where needed.
  if (keys_.stavesDiffer()) return "!?pmahns/";
  return keys_.hasSeveralStaves() ? "!?pmahns" : "!?pmahn";
}

FullTag FullMode::classify(std::string_view rest, bool atEnd) const {
  for (const NamedTag& named : kNamedTags) {
    if (!rest.starts_with(named.name)) continue;
    // The name may still go on, as "<part" may become "<part-list", so the byte behind it is
    // needed; at the end of the input none will come.
    if (rest.size() == named.name.size()) return atEnd ? FullTag::kNone : FullTag::kCut;
    if (isNameEnd(rest[named.name.size()])) return named.tag;
  }
  if (!atEnd && rest.size() < kLongestName) {
    for (const NamedTag& named : kNamedTags) {
      // A piece such as "<no" could still become a note or its notations.
      if (named.name.starts_with(rest)) return FullTag::kCut;
    }
  }
  return FullTag::kNone;
}

std::string_view FullMode::nameOf(FullTag tag) {
  for (const NamedTag& named : kNamedTags) {
    // Only the '<' is dropped, so a note's end gives "/note"; a tag outside the table gives an
    // empty name.
    if (named.tag == tag) return named.name.substr(1);
  }
  return {};
}

void FullMode::noteStarts() {
  note_ = NoteState{};
  note_.interval = keys_.partInterval();  // frets move by its semitones, pitch or not
  staffRead_ = false;
}

void FullMode::notePitched(const RespelledPitch& pitch) {
  note_.pitched = true;
  note_.written = pitch.oldSpelling;
  note_.moved = pitch.newSpelling;
  // Uses the staff known at this moment: a staff read later changes note_.staff but not this
  // interval, so it has to be read first.
  note_.interval = keys_.intervalFor(note_.staff);
}

std::optional<ReadFailure> FullMode::rewrite(FullTag tag, std::string_view text,
                                             std::size_t start, std::size_t end,
                                             EditList& edits) {
  switch (tag) {
    case FullTag::kPart: {
      // Cutting the text at `end` keeps the walker inside the element, and leaving its front in
      // place keeps offsets relative to `text`.
      const std::optional<Tag> open = TagWalker(text.substr(0, end), start).next();
      const auto id = open ? attributeOf(open->attributes, "id") : std::nullopt;
      // A part without a readable id is still entered, under an empty one.
      keys_.enterPart(id ? id->value : std::string_view());
      return std::nullopt;
    }
    case FullTag::kAttributes:
      return rewriteAttributes(text, start, end, keys_, edits);
    case FullTag::kHarmony:
      return rewriteHarmony(text, start, end, keys_, edits);
    case FullTag::kNotations:
      return rewriteNotations(text, start, end, note_, keys_, edits);
    case FullTag::kAccidental:
      rewriteAccidental(text, start, end, note_, edits);
      return std::nullopt;
    case FullTag::kStaff: {
      TagWalker walker(text.substr(0, end), start);
      const std::optional<Tag> open = walker.next();
      const std::optional<Tag> close = walker.next();
      if (open && close) {
        const auto staff = parseWholeNumber(contentBetween(text, open->end, close->start).text);
        // A missing, unreadable or zero number leaves the staff as it was, though staffRead_ is
        // set all the same.
        if (staff && *staff > 0) note_.staff = static_cast<int>(*staff);
      }
      staffRead_ = true;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace notavo
