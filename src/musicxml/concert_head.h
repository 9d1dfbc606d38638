// The head of a score turned to concert pitch or back: <concert-score/> in
// <defaults>, put in or taken out, and the MusicXML version a concert score
// declares.
#ifndef NOTAVO_MUSICXML_CONCERT_HEAD_H_
#define NOTAVO_MUSICXML_CONCERT_HEAD_H_

#include "musicxml/part_state.h"
#include "stream/score_output.h"

namespace notavo {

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

#endif  // NOTAVO_MUSICXML_CONCERT_HEAD_H_
