#include "musicxml/full_mode.h"

#include <algorithm>
#include <cstring>

#include "musicxml/chord_handler.h"
#include "musicxml/key_handler.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// How each tag of interest starts.
constexpr std::string_view startOf(FullTag tag) {
  switch (tag) {
    case FullTag::kNoteStart:
      return "<note";
    case FullTag::kNoteEnd:
      return "</note";
    case FullTag::kPart:
      return "<part";
    case FullTag::kAttributes:
      return "<attributes";
    case FullTag::kHarmony:
      return "<harmony";
    case FullTag::kNotations:
      return "<notations";
    case FullTag::kAccidental:
      return "<accidental";
    case FullTag::kStaff:
      return "<staff";
    default:
      return {};
  }
}

}  // namespace

FullMode::FullMode(std::int64_t semitones, const FullTransposition& transposition)
    : keys_(semitones, transposition) {}

const TagSet& FullMode::secondBytes() const {
  // '!' '?' 'p' 'm' as in plain mode; then attributes and accidentals, chord
  // symbols, notes and notations; staves and note ends only where needed.
  static const TagSet kOneStaff("!?pmahn"), kStaves("!?pmahns"), kNoteEnds("!?pmahns/");
  if (keys_.stavesDiffer()) return kNoteEnds;
  return keys_.hasSeveralStaves() ? kStaves : kOneStaff;
}

FullTag FullMode::classify(std::string_view rest, bool atEnd) const {
  if (rest.size() < 2) return atEnd ? FullTag::kNone : FullTag::kCut;
  // Told by the byte behind '<' (and, between two names, the next ones),
  // then the name and the byte behind it.
  FullTag tag = FullTag::kNone;
  switch (rest[1]) {
    case 'n':
      tag = rest.size() > 4 && rest[3] == 't' && rest[4] == 'a' ? FullTag::kNotations
                                                                : FullTag::kNoteStart;
      break;
    case 'a':
      tag = rest.size() > 2 && rest[2] == 't' ? FullTag::kAttributes : FullTag::kAccidental;
      break;
    case 'h':
      tag = FullTag::kHarmony;
      break;
    case 'p':
      tag = FullTag::kPart;
      break;
    case 's':
      tag = FullTag::kStaff;
      break;
    case '/':
      tag = FullTag::kNoteEnd;
      break;
    default:
      return FullTag::kNone;
  }
  const std::string_view name = startOf(tag);
  if (rest.size() <= name.size()) {
    return !atEnd && name.starts_with(rest) ? FullTag::kCut : FullTag::kNone;
  }
  // Byte by byte: the names are short, a library call costs more.
  for (std::size_t i = 2; i < name.size(); ++i) {
    if (rest[i] != name[i]) return FullTag::kNone;
  }
  return isNameEnd(rest[name.size()]) ? tag : FullTag::kNone;
}

std::string_view FullMode::nameOf(FullTag tag) {
  const std::string_view start = startOf(tag);
  return start.empty() ? start : start.substr(start[1] == '/' ? 2 : 1);
}

std::optional<std::size_t> FullMode::endOf(FullTag tag, std::string_view text, std::size_t start,
                                           EndSearch& search) {
  const std::optional<std::size_t> startTagEnd = tagEnd(text, start);
  if (!startTagEnd) return std::nullopt;
  if (tag == FullTag::kPart || text[*startTagEnd - 2] == '/') return startTagEnd;
  const std::string_view name = nameOf(tag);
  std::size_t from = std::max(search.from, *startTagEnd);
  // Nearly always the end tag is the first "</name>" and no markup stands
  // before it that could hide one: a search for '<' finds it.
  const char* const bytes = text.data();
  while (!search.walking) {
    const void* found =
        from < text.size() ? std::memchr(bytes + from, '<', text.size() - from) : nullptr;
    if (found == nullptr) {
      search.from = text.size();
      return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    const std::string_view rest = text.substr(at + 1);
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
      const std::string_view after = rest.substr(1);
      if (after.size() <= name.size() && name.substr(0, after.size()) == after) {
        search.from = at;  // perhaps the end tag, cut short
        return std::nullopt;
      }
      if (after.starts_with(name) && after[name.size()] == '>') return at + name.size() + 3;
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

void FullMode::noteStarts() {
  note_ = NoteState{};
  note_.interval = keys_.partInterval();  // frets move by its semitones, pitch or not
  staffRead_ = false;
}

void FullMode::notePitched(const RespelledPitch& pitch) {
  note_.pitched = true;
  note_.written = pitch.oldSpelling;
  note_.moved = pitch.newSpelling;
  note_.interval = keys_.intervalFor(note_.staff);
}

std::optional<ReadFailure> FullMode::rewrite(FullTag tag, std::string_view text, std::size_t start,
                                             std::size_t end, EditList& edits) {
  switch (tag) {
    case FullTag::kPart: {
      const std::optional<Tag> open = TagWalker(text.substr(0, end), start).next();
      const auto id = open ? attributeOf(open->attributes, "id") : std::nullopt;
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
