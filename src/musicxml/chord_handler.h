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
#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// Adds to `edits` what changes in the held <harmony> of the current part;
// its <staff> (1 without one) chooses the key in force, and a chord diagram
// (<frame>) moves with it. A printed name it cannot read is dropped, and the
// state's warning says so where it is unset.
std::optional<ReadFailure> rewriteHarmony(const HeldElement& held, PartState& state,
                                          EditList& edits);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CHORD_HANDLER_H_
