// A part rewritten for another instrument (-for): its <transpose> elements
// give way to the instrument's, and the part list names the instrument.
#ifndef NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_
#define NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_

#include <optional>
#include <string>
#include <string_view>

#include "music/instruments.h"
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

// What goes before the note at `at` of `text`, the first of a part rewritten
// for `instrument` where no <attributes> came before it: an <attributes>
// holding the instrument's <transpose>, and the note's line end and
// indentation where the note stands on a line of its own.
std::string attributesBeforeNote(std::string_view text, std::size_t at,
                                 const Instrument& instrument);

// A held <score-part> of the part list: a part rewritten for the
// instrument takes its name and abbreviation (and their display texts), its
// instrument name and its General MIDI program.
void renameScorePart(const HeldElement& held, PartState& state, EditList& edits);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_INSTRUMENT_HANDLER_H_
