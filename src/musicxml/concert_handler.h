// Transposing instruments turned to concert pitch and back, as MusicXML 4
// marks a concert score: a <transpose> gives up its interval to a
// <for-part>'s <part-transpose> and the notes move by it (-concert), or the
// reverse (-written); <concert-score/> in <defaults> says which the score is.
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

// The <defaults> element text[start, end): <concert-score/> put in
// (-concert) or taken out (-written).
void rewriteDefaults(const HeldElement& held, PartState& state, EditList& edits);

// A <credit> or the <part-list>, whose tag starts at `start`: where a score
// that has no <defaults> gets one with <concert-score/> (-concert).
void beforeCreditsOrParts(const HeldElement& held, PartState& state, EditList& edits);

// The DOCTYPE declaration or the root's start tag, held in `held`: a
// version before 4.0 in its public identifier or its version attribute
// (missing: 1.0) reads 4.0, for the MusicXML 4 elements a concert score holds.
void raiseVersion(const HeldElement& held, EditList& edits);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CONCERT_HANDLER_H_
