// Transposing instruments turned to concert pitch and back, as MusicXML 4
// marks a concert score: a <transpose> gives up its interval to a
// <for-part>'s <part-transpose> and the notes move by it (-concert), or the
// reverse (-written). (The score's head, which says which it is, is
// concert_head.h's.)
#ifndef NOTAVO_MUSICXML_CONCERT_HANDLER_H_
#define NOTAVO_MUSICXML_CONCERT_HANDLER_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "musicxml/part_context.h"
#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// The <transpose> (-concert) or <for-part> (-written) elements of the held
// <attributes>: each part's interval given to the part's context for what
// follows, each element rewritten into `edits`.
std::optional<ReadFailure> rewriteConcertElements(const HeldElement& held, PartState& state,
                                                  EditList& edits);

// The <transpose> elements of the held <attributes>, which stay written:
// the part's context told which staves are written away from their sound.
void noteTransposes(const HeldElement& held, PartState& state);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CONCERT_HANDLER_H_
