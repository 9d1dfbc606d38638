// The table of the elements a musician's transposition acts on beside the
// pitch: one row each, saying how its tag starts, how much of it is held
// before it is handed on, when the scanner must stop at it at all, and its
// handler. A new element is one row here and one handler.
#ifndef NOTAVO_MUSICXML_ELEMENTS_H_
#define NOTAVO_MUSICXML_ELEMENTS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "musicxml/concert_handler.h"
#include "musicxml/note_handlers.h"
#include "musicxml/part_context.h"
#include "musicxml/part_state.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// An element of the table, by its row.
enum class FullTag {
  kNone,        // of no interest
  kCut,         // the text ends before its name does
  kNoteStart,   // "<note": a new note begins
  kNoteEnd,     // "</note>", looked for while a note waits for its staff
  kPart,        // "<part id=…>": held to the end of its start tag
  kAttributes,  // held whole, like the rest
  kHarmony,
  kNotations,
  kAccidental,
  kStaff,
  kDefaults,  // the rows needed only at the head of a score turned to concert
  kCredit,    // pitch or back
  kPartList,
  kScorePart,  // needed only at the head of a score with parts written for an instrument
  kDoctype,    // the declaration and the root's start tag, whose version a
  kPartwise,   // concert score raises
  kTimewise,
};

// How much of an element is held before its handler is given it.
enum class Hold {
  kNothing,   // none: the scanner only notes where it stands
  kStartTag,  // to the end of its start tag
  kWhole,     // to the end of its end tag
  kWithLine,  // the same, and the blanks and line end behind it: it may go with its line
};

// When the scanner must stop at an element: always, or only where a note's
// staff matters (a part of several staves, one of them tablature), or only
// where the staves of the part move differently, or
// only at the head of a score (up to its part list) turned to concert pitch
// or back.
enum class Needed { kAlways, kStaffMatters, kStavesDiffer, kHead };

// A handler: reads the held element into `state` and adds the edits it
// makes to `edits`.
using ElementHandler = std::optional<ReadFailure> (*)(const HeldElement& held, PartState& state,
                                                      EditList& edits);

struct ElementRow {
  FullTag tag;
  std::string_view start;  // the bytes its tag starts with: "<note", "</note"
  Hold hold;
  Needed needed;
  ElementHandler handler;  // none for an element not held
  bool changesPart;        // its handler may change the part's keys, staves or the head's marks
};

// The rows, in the order of FullTag from kNoteStart on.
std::span<const ElementRow> elementRows();
const ElementRow& rowOf(FullTag tag);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_ELEMENTS_H_
