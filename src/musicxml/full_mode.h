// The elements a musician's transposition looks at beside the pitch, and what
// each becomes: the scanner finds them and holds each whole (they are short)
// until it closes, then hands it here.
#ifndef NOTAVO_MUSICXML_FULL_MODE_H_
#define NOTAVO_MUSICXML_FULL_MODE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "music/pitch_speller.h"
#include "musicxml/key_context.h"
#include "musicxml/note_handlers.h"
#include "musicxml/pitch_reader.h"
#include "stream/output_buffer.h"
#include "stream/score_output.h"
#include "stream/tag_search.h"

namespace notavo {

// A tag of interest other than pitch, measure and markup.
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
};

// How far looking for the end of a held element has gone, so that it goes on
// from there when more of the score comes.
struct EndSearch {
  std::size_t from = 0;  // where looking goes on
  bool walking = false;  // markup stood in the way: the tags are walked one by one
};

class FullMode {
 public:
  // Moving by `semitones`, spelled as `transposition` says.
  FullMode(std::int64_t semitones, const FullTransposition& transposition);

  // The bytes behind '<' that start the tags it needs now.
  const TagSet& secondBytes() const;
  // What the tag at the start of `rest` is; `atEnd`: nothing follows.
  FullTag classify(std::string_view rest, bool atEnd) const;
  // The name of a held element's tag.
  static std::string_view nameOf(FullTag tag);
  // Where the element of kind `tag` whose '<' is at `start` of `text` ends
  // (past its end tag, or its start tag for an empty one or a part's);
  // nothing while `text` ends first, with `search` where looking goes on.
  // The answer is the same however the text arrives.
  static std::optional<std::size_t> endOf(FullTag tag, std::string_view text, std::size_t start,
                                          EndSearch& search);

  void noteStarts();
  // The interval the pitch of the current note moves by, and whether its
  // staff must be known first (the staves of the part move differently and
  // it has not been read yet).
  const SpelledInterval& noteInterval() { return keys_.intervalFor(note_.staff); }
  bool noteWaitsForStaff() const { return keys_.stavesDiffer() && !staffRead_; }
  // The note's staff is as known as it will be: it is spelled now.
  void staffKnown() { staffRead_ = true; }
  // The current note's pitch, moved by noteInterval().
  void notePitched(const RespelledPitch& pitch);

  // The held element text[start, end) of kind `tag`, read and rewritten:
  // its edits added to `edits`.
  std::optional<ReadFailure> rewrite(FullTag tag, std::string_view text, std::size_t start,
                                     std::size_t end, EditList& edits);

 private:
  KeyContext keys_;
  NoteState note_;
  bool staffRead_ = false;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_FULL_MODE_H_
