/*
 * Turns the new spelling of a moved note into edits of its signs and tablature. The text is only
 * read; each change goes into the EditList as an offset, a length and a replacement. The note in
 * the part state must already hold its written pitch, moved pitch and interval when a held element
 * arrives. Accidentals and ornament marks both end in rewriteSign, which leaves the element alone
 * unless newSign finds a different sign. Frets go through rewriteFret, which asks the part's
 * context for the staff's tuning, and can end in a failure for the caller or a warning kept in the
 * state.
 */
#include "musicxml/note_handlers.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "music/numbers.h"
#include "musicxml/messages.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// True when a tag starting with one of `starts` (each "<" and a name, or a
// name's start) stands in `element` behind its first byte.
bool holdsTag(std::string_view element, std::initializer_list<std::string_view> starts) {
  const char* const bytes = element.data();
  // Starting behind the first byte keeps the element's own tag from matching.
  std::size_t at = 1;
  while (at < element.size()) {
    const void* found = std::memchr(bytes + at, '<', element.size() - at);
    if (found == nullptr) return false;
    const auto lt = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    const std::string_view rest = element.substr(lt);
    for (const std::string_view start : starts) {
      // The second byte is compared first to reject most tags cheaply, so each start needs at
      // least two bytes. End tags do not match, since their second byte is a slash.
      if (rest.size() > 1 && rest[1] == start[1] && rest.starts_with(start)) return true;
    }
    at = lt + 1;
  }
  return false;
}

// A technical element's string and fret as read.
struct Tablature {
  // Either may be missing. Each keeps its offset beside its text, so an edit can replace it in
  // place.
  std::optional<Content> string, fret;
};

// Moves the fret by the note's semitones on the same string, and changes the string only when the
// fret would fall below 0. On a guitar, the open A string (5) moved down a semitone gives fret -1;
// the low E string (6) lies five semitones below A, so the note becomes string 6, fret 5 - 1 = 4.
std::optional<ReadFailure> rewriteFret(const Tablature& tab, const NoteState& note,
                                       const PartContext& keys, EditList& edits,
                                       std::optional<ReadFailure>& warning) {
  if (!tab.fret) return std::nullopt;
  const std::optional<std::int64_t> fret = parseWholeNumber(tab.fret->text);
  if (!fret) return ReadFailure{tab.fret->at, std::string(messages::kBadFret)};
  const std::int64_t moved = *fret + note.interval.semitones;
  if (moved >= 0) {
    edits.add(tab.fret->at, tab.fret->text.size(), std::to_string(moved));
    return std::nullopt;
  }
  // Below the open string. Off a tablature staff (a tuning, and the note's
  // string) the fret is a fingering hint: it stays as written.
  if (!tab.string || !keys.hasTuning(note.staff)) {
    // The first warning stays, so later frets do not replace its offset.
    if (!warning) warning = ReadFailure{tab.fret->at, std::string(messages::kFretLeftAsWritten)};
    return std::nullopt;
  }
  // On one, the highest-sounding string that can hold it.
  const std::optional<std::int64_t> string = parseWholeNumber(tab.string->text);
  const std::optional<std::int64_t> tuning =
      string ? keys.tuningOfString(note.staff, static_cast<int>(*string)) : std::nullopt;
  // The open string's tuning plus the negative fret is the pitch to be played. stringFor takes the
  // highest tuning not above it, which keeps the new fret at 0 or more and as low as it can be.
  const std::optional<int> newString =
      tuning ? keys.stringFor(note.staff, *tuning + moved) : std::nullopt;
  if (!newString) return ReadFailure{tab.fret->at, std::string(messages::kNoStringForFret)};
  edits.add(tab.string->at, tab.string->text.size(), std::to_string(*newString));
  // The lookup has a value here, because stringFor chose the string from this same staff's
  // tunings.
  edits.add(tab.fret->at, tab.fret->text.size(),
            std::to_string(*tuning + moved - *keys.tuningOfString(note.staff, *newString)));
  return std::nullopt;
}

}  // namespace

// With alter 0, "sharp" gives "natural", while "natural" gives nothing. A sign such as
// "slash-flat" stays whatever the alter, as followsAlter turns it down.
std::optional<std::string_view> newSign(std::string_view written, const DecimalAlter& alter) {
  const std::optional<std::string_view> sign = accidentalTextOf(alter);
  if (!sign || *sign == written || !followsAlter(written)) return std::nullopt;
  return sign;
}

void rewriteSign(std::string_view text, std::string_view attributes, const Content& content,
                 const DecimalAlter& alter, EditList& edits) {
  const std::optional<std::string_view> sign = newSign(content.text, alter);
  if (!sign) return;
  // Dropped only once a new sign is certain: an unchanged sign keeps its glyph, but a changed one
  // would contradict the glyph named for the old sign.
  dropAttribute(text, attributes, "smufl", edits);
  edits.add(content.at, content.text.size(), std::string(*sign));
}

// `attributes` must be a view into `text`, since the offset of the edit comes from the distance
// between their data pointers. An empty view holds no attribute and returns before that
// subtraction.
void dropAttribute(std::string_view text, std::string_view attributes, std::string_view name,
                   EditList& edits) {
  const std::optional<AttributeValue> found = attributeOf(attributes, name);
  if (!found) return;
  std::size_t from = static_cast<std::size_t>(attributes.data() - text.data()) + found->start;
  const std::size_t to = static_cast<std::size_t>(attributes.data() - text.data()) + found->end;
  while (from > 0 && isXmlSpace(text[from - 1])) --from;
  edits.add(from, to - from, {});
}

void rewriteAccidental(const HeldElement& held, const PartState& state, EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  const NoteState& note = state.note;
  if (!note.pitched) return;
  // Nearly always "<accidental>sign</accidental>".
  constexpr std::string_view kOpen = "<accidental>", kClose = "</accidental>";
  const std::string_view element = text.substr(start, end - start);
  // The search for '<' makes sure that the first tag after the opening one is the closing one, so
  // the content holds plain text only. This form has no attributes, hence the empty view passed
  // on.
  if (element.starts_with(kOpen) && element.ends_with(kClose) &&
      element.find('<', kOpen.size()) == element.size() - kClose.size()) {
    rewriteSign(text, {}, contentBetween(text, start + kOpen.size(), end - kClose.size()),
                note.moved.alter, edits);
    return;
  }
  // The text is cut at the element's end but not at its start, so the tags' offsets still count
  // from the start of `text`, as the edits need. An element that is self-closed or has a child is
  // left as it is.
  TagWalker walker(text.substr(0, end), start);
  const std::optional<Tag> open = walker.next();
  const std::optional<Tag> close = walker.next();
  if (!open || !close || open->kind != Tag::Kind::kStart || close->kind != Tag::Kind::kEnd) return;
  rewriteSign(text, open->attributes, contentBetween(text, open->end, close->start),
              note.moved.alter, edits);
}

// Walks the element once. A mark is rewritten at its own end tag, but string and fret are
// collected until </technical>, because the fret's move may need both and they can stand in either
// order.
std::optional<ReadFailure> rewriteNotations(const HeldElement& held, PartState& state,
                                            EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  const NoteState& note = state.note;
  const PartContext& keys = state.keys;
  std::optional<ReadFailure>& warning = state.warning;
  // Most notations are ties, slurs and articulations: nothing to read.
  if (!holdsTag(text.substr(start, end - start), {"<ornaments", "<technical"})) return std::nullopt;
  TagWalker walker(text.substr(0, end), start);
  bool inOrnaments = false, inTechnical = false;
  std::string_view lastOrnament;
  std::string_view open, openAttributes;
  std::size_t openEnd = 0;
  Tablature tab;
  while (const std::optional<Tag> tag = walker.next()) {
    if (tag->kind != Tag::Kind::kEnd) {
      if (tag->name == "ornaments") inOrnaments = true;
      if (tag->name == "technical") inTechnical = true;
      // Self-closed ornaments count too. The marks themselves are passed over, so several marks
      // after one ornament all refer to that ornament.
      if (inOrnaments && tag->name != "ornaments" && tag->name != "accidental-mark") {
        lastOrnament = tag->name;
      }
      if (tag->kind == Tag::Kind::kStart) {
        open = tag->name;
        openAttributes = tag->attributes;
        openEnd = tag->end;
      }
      continue;
    }
    if (tag->name == "ornaments") inOrnaments = false;
    if (tag->name == "technical") {
      inTechnical = false;
      if (auto failure = rewriteFret(tab, note, keys, edits, warning)) return failure;
      // Cleared so that a second <technical> does not take over the string or fret of the first.
      tab = Tablature{};
    }
    // Only an end tag that matches the latest start tag closes plain content; others close
    // containers such as <ornaments>.
    if (tag->name != open) continue;
    const Content content = contentBetween(text, openEnd, tag->start);
    if (inOrnaments && open == "accidental-mark" && note.pitched) {
      // The mark is the alter of the auxiliary note: the letter above, or
      // below for a mordent or a mark placed below.
      const std::optional<AttributeValue> placement = attributeOf(openAttributes, "placement");
      // The name is compared whole, so "inverted-mordent" still means the upper neighbour.
      const bool below = lastOrnament == "mordent" || (placement && placement->value == "below");
      const std::optional<DecimalAlter> alter = alterOfAccidentalText(content.text);
      if (alter) {
        // Built from the written pitch, because the mark still has its old spelling. One position
        // is one letter: E with a flat mark above gives F flat, which up a minor second becomes G
        // double flat, so the mark turns into "flat-flat". The interval is looked up for the
        // auxiliary's own letter and alter, as it can differ from the main note's.
        const SpelledPitch auxiliary{note.written.position + (below ? -1 : 1), *alter};
        rewriteSign(
            text, openAttributes, content,
            movePitch(auxiliary, note.letters->of(auxiliary.letter(), auxiliary.alter)).alter,
            edits);
      }
    }
    if (inTechnical && open == "string") tab.string = content;
    if (inTechnical && open == "fret") tab.fret = content;
  }
  return std::nullopt;
}

}  // namespace notavo
