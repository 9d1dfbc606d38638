// What a musician's transposition does beside moving pitches: it stops at the
// elements of the table (elements.h), holds each whole until it closes and
// hands it to its handler, and keeps the part's keys and the current note for
// the pitches to come.
#ifndef NOTAVO_MUSICXML_FULL_MODE_H_
#define NOTAVO_MUSICXML_FULL_MODE_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "music/pitch_speller.h"
#include "musicxml/elements.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"
#include "stream/tag_set_search.h"

namespace notavo {

// How far looking for the end of a held element has gone, so that it goes on
// from there when more of the score comes.
struct EndSearch {
  std::size_t from = 0;  // where looking goes on
  bool walking = false;  // markup stood in the way: the tags are walked one by one
};

class FullMode {
 public:
  // Moving as `transposition` says; stopping at measures for their banners,
  // or passing them where no trace is made.
  FullMode(const FullTransposition& transposition, Measures measures);

  // The bytes behind '<' that start the tags it needs now.
  const TagSet& secondBytes() const { return *seconds_; }
  // What the tag at the start of `rest` is; `atEnd`: nothing follows.
  FullTag classify(std::string_view rest, bool atEnd) const;
  // Where the element of kind `tag` whose '<' is at `start` of `text` ends
  // (past its end tag, or its start tag for an empty one or where its row
  // holds only that); nothing while `text` ends first, with `search` where
  // looking goes on. The answer is the same however the text arrives.
  static std::optional<std::size_t> endOf(FullTag tag, std::string_view text, std::size_t start,
                                          EndSearch& search);

  // A note starts: what a note without a pitch reads (its spelling is not
  // read then). Gives the instrument whose <transpose> must come before it,
  // the first note of a part rewritten for that instrument where no
  // <attributes> came before it (see attributesBeforeNote); null otherwise.
  const Instrument* noteStarts() {
    NoteState& note = state_.note;
    note.pitched = false;
    note.letters = nullptr;
    note.staff = 1;
    state_.staffRead = false;
    if (fretInterval_) {
      note.interval = *fretInterval_;
      return nullptr;
    }
    // The first note since the part or its attributes changed.
    settleFretInterval();
    note.interval = *fretInterval_;
    return transposeOwed();
  }
  // The current note as far as it has been read.
  const NoteState& note() const { return state_.note; }
  // The intervals the pitch of the current note moves by, by its letter,
  // and whether its staff must be known first (the staves of the part move
  // differently and it has not been read yet).
  const LetterIntervals& noteInterval() {
    return everyStaff_ ? *everyStaff_ : state_.keys.intervalFor(state_.note.staff);
  }
  bool noteWaitsForStaff() const { return stavesDiffer_ && !state_.staffRead; }
  // The intervals of every staff of the part, while they all move alike and
  // nothing has changed them since they were looked up; null otherwise (then
  // noteInterval() tells).
  const LetterIntervals* intervalsOfEveryStaff() const { return everyStaff_; }
  // The note's staff is as known as it will be: it is spelled now.
  void staffKnown() { state_.staffRead = true; }
  // The current note's pitch as written, and moved by `interval`, its
  // letter's in noteInterval().
  void notePitched(const SpelledPitch& written, const SpelledPitch& moved,
                   const SpelledInterval& interval) {
    NoteState& note = state_.note;
    note.pitched = true;
    note.written = written;
    note.moved = moved;
    state_.keys.noteWritten(moved);
    note.letters = &noteInterval();
    note.interval = interval;
  }
  void notePitched(const RespelledPitch& pitch);

  // The held element text[start, end) of kind `tag`, read by its handler:
  // its edits added to `edits`.
  std::optional<ReadFailure> rewrite(FullTag tag, std::string_view text, std::size_t start,
                                     std::size_t end, EditList& edits, bool textStartsLine = true);
  // The keys and intervals of the <attributes> `element` (its bytes) hold
  // from here on, though it is written further on (after a <backup> that
  // goes back to here): taken in as the element will take them, with no
  // edit.
  void attributesFromHere(std::string_view element);
  // True when the <attributes> `element` (-written) holds a <transpose> and
  // no <for-part>: the <attributes> right behind it, where a concert score
  // keeps the <for-part> of an octave transposition, is held with it.
  bool holdsNextAttributes(std::string_view element) const {
    return state_.keys.change() == PitchChange::kToWritten &&
           element.find("<transpose") != std::string_view::npos &&
           element.find("<for-part") == std::string_view::npos;
  }
  // True when transposing instruments were to be turned to concert pitch or
  // back and none was.
  bool nothingTurned() const {
    return state_.keys.change() != PitchChange::kNone && !state_.concert.moved;
  }
  // The notes of each rewritten part outside its instrument's range.
  std::vector<PartContext::OutOfRange> outOfRange() const { return state_.keys.outOfRange(); }
  // What the last rewrite let pass with a warning, once: nothing after.
  std::optional<ReadFailure> takeWarning() { return std::exchange(state_.warning, std::nullopt); }

 private:
  // Where the element ends, past its end tag.
  static std::optional<std::size_t> elementEnd(FullTag tag, std::string_view text,
                                               std::size_t start, EndSearch& search);
  // True while the head of a score turned to concert pitch or back is read.
  // (And, in a score with parts written for an instrument, while its part
  // list is read.)
  bool headWanted() const {
    return (state_.keys.change() != PitchChange::kNone && !state_.concert.headerDone) ||
           state_.keys.partListWanted();
  }
  // Takes in what the handlers may have changed: which tags are needed, and
  // whether the staves of the part move differently.
  void refresh();
  // What a fret moves by in the current part, kept until the part changes.
  void settleFretInterval();
  // The instrument of a part rewritten for it whose <transpose> is still to
  // be written (marked written now); null otherwise.
  const Instrument* transposeOwed();

  PartState state_;
  Measures measures_;
  const TagSet* seconds_ = nullptr;
  bool stavesDiffer_ = false;
  // Kept until a handler changes the part: the intervals of every staff,
  // when they move alike, and what a fret moves by.
  const LetterIntervals* everyStaff_ = nullptr;
  std::optional<SpelledInterval> fretInterval_;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_FULL_MODE_H_
