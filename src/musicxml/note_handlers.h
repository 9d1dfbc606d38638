// What a note's written signs become in a musician's transposition: its
// <accidental>, the accidental marks of its ornaments and its tablature
// string and fret, each following the note's new spelling.
#ifndef NOTAVO_MUSICXML_NOTE_HANDLERS_H_
#define NOTAVO_MUSICXML_NOTE_HANDLERS_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "music/spelled_interval.h"
#include "musicxml/part_context.h"
#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"
#include "stream/xml_text.h"

namespace notavo {

// Adds to `edits` the new sign of the held <accidental> of the current note:
// the sign of its new alter, where the old one stood for an alter.
void rewriteAccidental(const HeldElement& held, const PartState& state, EditList& edits);

// Adds to `edits` what changes in the held <notations> of the current note:
// the accidental marks of ornaments, the fret (and the string, where the fret
// would fall below 0) of tablature. A fret that is only a fingering hint and
// would fall below 0 stays, and the state's warning says so where it is
// unset.
std::optional<ReadFailure> rewriteNotations(const HeldElement& held, PartState& state,
                                            EditList& edits);

// The sign a sign element whose content `written` stood for an alter takes
// for `alter`; nothing where it stays (it stood for none, no sign is written
// for `alter`, or it is that sign already).
std::optional<std::string_view> newSign(std::string_view written, const DecimalAlter& alter);

// Rewrites a sign element (an accidental, an accidental mark, a key's
// accidental) whose content `content` stood for an alter as the sign of
// `alter`; a glyph named in a smufl attribute of its tag (`attributes`) goes
// when the sign changes.
void rewriteSign(std::string_view text, std::string_view attributes, const Content& content,
                 const DecimalAlter& alter, EditList& edits);

// An edit that drops attribute `name` (with the blanks before it) from the
// attributes of a tag, where it has one.
void dropAttribute(std::string_view text, std::string_view attributes, std::string_view name,
                   EditList& edits);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_NOTE_HANDLERS_H_
