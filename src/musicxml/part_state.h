// What the full mode's handlers share for the part being read: an element
// held for them, the part's context, the current note, the first warning and
// the concert marks. A handler is given the held element, this state and
// the edits it makes, and nothing else.
#ifndef NOTAVO_MUSICXML_PART_STATE_H_
#define NOTAVO_MUSICXML_PART_STATE_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "music/spelled_interval.h"
#include "musicxml/part_context.h"
#include "musicxml/pitch_reader.h"
#include "musicxml/rewrite_memo.h"

namespace notavo {

// An element held whole: text[start, end), from its '<' to past its end
// tag (or its start tag's end, for those held so far only).
struct HeldElement {
  std::string_view text;
  std::size_t start = 0, end = 0;
  // The byte before the text ends a line (or there is none): the text may
  // start in the middle of the line the element stands on.
  bool textStartsLine = true;
};

// The note being read: its spelling before and after, the interval it moved
// by and those of every letter where it stands (kept by the part's keys,
// which no note outlives), and its staff.
struct NoteState {
  bool pitched = false;
  SpelledPitch written, moved;
  SpelledInterval interval;
  const LetterIntervals* letters = nullptr;  // set once it is pitched
  int staff = 1;
};

// What a score has shown of its concert marks so far.
struct ConcertMarks {
  bool defaultsSeen = false;  // its <defaults>, or one put in before the part list
  bool headerDone = false;    // past the part list: no <defaults> can follow
  bool moved = false;         // a part was turned
};

// What a handler reads and changes: the part's keys and the current note.
struct PartState {
  PartContext keys;
  NoteState note;
  bool staffRead = false;              // the current note's <staff> has been read, or it has none
  std::optional<ReadFailure> warning;  // the first thing a handler let pass with a warning
  ConcertMarks concert;
  RewriteMemo harmonies;  // the chord symbols rewritten last
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PART_STATE_H_
