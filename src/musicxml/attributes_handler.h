// What an <attributes> element becomes in a musician's transposition: its
// key signatures move with the part (fifths, cancel, or a key spelled step by
// step), and its staves and tablature tunings are noted for the notes to come.
#ifndef NOTAVO_MUSICXML_ATTRIBUTES_HANDLER_H_
#define NOTAVO_MUSICXML_ATTRIBUTES_HANDLER_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "musicxml/part_context.h"
#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"
#include "stream/tag_walker.h"

namespace notavo {

// Reads the held <attributes> into the part's context and adds the edits of
// its keys to `edits`.
std::optional<ReadFailure> rewriteAttributes(const HeldElement& held, PartState& state,
                                             EditList& edits);

// Takes in the key signature `key` (its element alone) as the part's from
// here on, as rewriting it would, with no edit; a key written otherwise than
// child by child is left to its place.
void takeInKey(std::string_view key, PartContext& keys);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_ATTRIBUTES_HANDLER_H_
