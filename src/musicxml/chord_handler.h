// What a chord symbol (<harmony>) becomes in a musician's transposition: its
// root and bass move like notes without an octave, a printed name in a text
// attribute follows in the style it was written in, and a numeral's key moves
// on the line of fifths.
#ifndef NOTAVO_MUSICXML_CHORD_HANDLER_H_
#define NOTAVO_MUSICXML_CHORD_HANDLER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "musicxml/part_context.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// Adds to `edits` what changes in the <harmony> element text[start, end) of
// the current part; its <staff> (1 without one) chooses the key in force, and
// a chord diagram (<frame>) moves with it. A
// printed name it cannot read is dropped, and `warning` says so where it is
// unset.
std::optional<ReadFailure> rewriteHarmony(std::string_view text, std::size_t start, std::size_t end,
                                          PartContext& keys, EditList& edits,
                                          std::optional<ReadFailure>& warning);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CHORD_HANDLER_H_
