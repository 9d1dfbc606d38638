// A part rewritten for another instrument (-for): its <transpose> elements
// give way to the instrument's, and the part list names the instrument.
#ifndef NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_
#define NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_

#include <optional>

#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// The held <attributes> of a part rewritten for the instrument: each
// <transpose> of its own gives its interval to the part's context (its
// notes come to sounding pitch from there) and goes; the part's first
// <attributes> holds the instrument's <transpose> in its place.
std::optional<ReadFailure> rewriteForInstrument(const HeldElement& held, PartState& state,
                                                EditList& edits);

// A held <score-part> of the part list: a part rewritten for the
// instrument takes its name and abbreviation (and their display texts), its
// instrument name and its General MIDI program.
void renameScorePart(const HeldElement& held, PartState& state, EditList& edits);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_
