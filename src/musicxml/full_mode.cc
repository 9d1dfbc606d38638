#include "musicxml/full_mode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "musicxml/attributes_handler.h"
#include "musicxml/chord_handler.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// The bytes behind '<' of the tags the scanner stops at in any mode, and of
// the rows of the table needed at `needed`.
std::string secondsFor(Needed needed) {
  std::string seconds = "!?pm";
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

FullMode::FullMode(const FullTransposition& transposition)
    : state_{KeyContext(transposition), NoteState{}, false, std::nullopt, ConcertMarks{}} {
  refresh();
}

void FullMode::refresh() {
  static const TagSet kOneStaff(secondsFor(Needed::kAlways)),
      kStaves(secondsFor(Needed::kStaffMatters)), kNoteEnds(secondsFor(Needed::kStavesDiffer)),
      kHead(secondsFor(Needed::kHead));
  stavesDiffer_ = state_.keys.stavesDiffer();
  if (headWanted()) {
    seconds_ = &kHead;
  } else if (stavesDiffer_) {
    seconds_ = &kNoteEnds;
  } else {
    seconds_ = state_.keys.staffMatters() ? &kStaves : &kOneStaff;
  }
}

FullTag FullMode::classify(std::string_view rest, bool atEnd) const {
  if (rest.size() < 2) return atEnd ? FullTag::kNone : FullTag::kCut;
  // The rows whose tag has this byte behind '<', a bit each; then the name
  // and the byte behind it, byte by byte: the names are short, a library
  // call costs more.
  static const std::array<std::uint16_t, 128> kRowsBySecond = [] {
    std::array<std::uint16_t, 128> rows{};
    const std::span<const ElementRow> all = elementRows();
    for (std::size_t i = 0; i < all.size(); ++i) {
      rows[static_cast<unsigned char>(all[i].start[1]) & 0x7F] |=
          static_cast<std::uint16_t>(1u << i);
    }
    return rows;
  }();
  static_assert(static_cast<std::size_t>(FullTag::kPartList) -
                    static_cast<std::size_t>(FullTag::kNoteStart) <
                16);
  const auto second = static_cast<unsigned char>(rest[1]);
  if (second >= 0x80) return FullTag::kNone;
  const std::span<const ElementRow> all = elementRows();
  for (unsigned rows = kRowsBySecond[second]; rows != 0; rows &= rows - 1) {
    const ElementRow& row = all[static_cast<std::size_t>(std::countr_zero(rows))];
    const std::string_view name = row.start;
    if (row.needed == Needed::kHead && !headWanted()) continue;
    if (rest.size() <= name.size()) {
      if (!atEnd && name.starts_with(rest)) return FullTag::kCut;
      continue;
    }
    bool same = true;
    for (std::size_t i = 2; i < name.size() && same; ++i) same = rest[i] == name[i];
    if (same && isNameEnd(rest[name.size()])) return row.tag;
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
      if (after.starts_with(name)) {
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

void FullMode::noteStarts() {
  // What a note without a pitch reads: its spelling is not read then.
  NoteState& note = state_.note;
  note.pitched = false;
  note.letters = nullptr;
  note.staff = 1;
  // Frets move by the part's interval, pitch or not.
  note.interval = state_.keys.partInterval();
  if (state_.keys.keysStay()) note.interval.semitones = 0;  // a fret without a pitch stays
  state_.staffRead = false;
}

void FullMode::notePitched(const SpelledPitch& written, const SpelledPitch& moved,
                           const SpelledInterval& interval) {
  NoteState& note = state_.note;
  note.pitched = true;
  note.written = written;
  note.moved = moved;
  note.letters = &state_.keys.intervalFor(note.staff);
  note.interval = interval;
}

void FullMode::notePitched(const RespelledPitch& pitch) {
  notePitched(pitch.oldSpelling, pitch.newSpelling,
              state_.keys.intervalFor(state_.note.staff).of(pitch.oldSpelling.letter()));
}

std::optional<ReadFailure> FullMode::rewrite(FullTag tag, std::string_view text, std::size_t start,
                                             std::size_t end, EditList& edits) {
  const ElementRow& row = rowOf(tag);
  if (!row.handler) return std::nullopt;
  std::optional<ReadFailure> failure = row.handler(state_, text, start, end, edits);
  if (row.changesPart) refresh();
  return failure;
}

}  // namespace notavo
