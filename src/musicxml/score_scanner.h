// The one pass over a score: finds the elements of interest in the bytes as
// they stream by (pitch elements, measure tags, and the comments, CDATA
// sections and processing instructions that hide tags), hands each to its
// handler, and lets every byte go to the output once nothing more can change
// it. The score may arrive in pieces cut anywhere; only an open pitch element
// (at most 64 KiB), a tag cut by the end of a piece and the blanks that start
// a line are ever held back.
#ifndef NOTAVO_MUSICXML_SCORE_SCANNER_H_
#define NOTAVO_MUSICXML_SCORE_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/full_mode.h"
#include "musicxml/keys_in_time.h"
#include "musicxml/part_context.h"
#include "musicxml/pitch_handler.h"
#include "musicxml/pitch_mover.h"
#include "musicxml/pitch_reader.h"
#include "stream/markup.h"
#include "stream/scan_window.h"
#include "stream/score_output.h"
#include "stream/tag_search.h"

namespace notavo {

class ScoreScanner {
 public:
  // Transposes as `how` says: by semitones, and in full where it says so
  // (keys, spellings, accidentals, chord symbols and frets follow the new
  // key). `countLines`: keep count of the line ends let go, so that a
  // failure carries its line; without it the caller finds the line from the
  // offset. `traced`: each measure's banner and each note's line go to the
  // console (a quiet run, which shows none, spares making them and reading
  // the measures' numbers).
  explicit ScoreScanner(const ScoreTransposition& how, bool countLines = false, bool traced = true);
  ~ScoreScanner();
  // The pitch mover holds on to the full mode inside: a scanner stays where
  // it is made.
  ScoreScanner(const ScoreScanner&) = delete;
  ScoreScanner& operator=(const ScoreScanner&) = delete;

  // Room for the next `size` bytes of the score, right behind the bytes held
  // back, so that a read into it costs no copy. Valid until the next call.
  std::span<char> room(std::size_t size) { return window_.room(size); }
  // Room for `size` bytes in all, the bytes held back and a piece, made now:
  // the room then stays where it is, piece after piece.
  void reserve(std::size_t size) { window_.reserve(size); }

  // Takes the first `filled` bytes of the room as the next bytes of the
  // score. Appends to `out` the transposed bytes that are settled, and to
  // `console` the measure banners and one trace line per note. False once
  // the score cannot be transposed (see failure()).
  bool feed(std::size_t filled, OutputBuffer& out, OutputBuffer& console);
  // The same for a piece of the score held elsewhere, copied in.
  bool feed(std::string_view piece, OutputBuffer& out, OutputBuffer& console);

  // The end of the score: lets go of what is held. False when the score ends
  // inside a pitch element, comment, CDATA section or processing instruction.
  bool finish(OutputBuffer& out, OutputBuffer& console);

  const std::optional<ScanFailure>& failure() const { return failure_; }
  // What the score let pass with a warning, where it stands: the first of
  // each kind.
  const std::vector<ScanFailure>& warnings() const { return warnings_; }
  const TracedRange& range() const { return range_; }
  // True when the score was to be turned to concert pitch or back and had
  // nothing to turn.
  bool nothingTurned() const { return full_ && full_->nothingTurned(); }
  // The notes of each part rewritten for an instrument that lie outside its
  // written range.
  std::vector<PartContext::OutOfRange> outOfRange() const {
    return full_ ? full_->outOfRange() : std::vector<PartContext::OutOfRange>();
  }

 private:
  // A measure tag whose number is still being read, digit by digit.
  struct MeasureNumber {
    std::int32_t value = 0;
    int skip = 2;  // the two bytes of '="' behind "<measure number"
  };

  // An element a musician's transposition rewrites, held whole until it
  // closes.
  struct Held {
    FullTag tag;
    std::size_t start;  // its '<'
    EndSearch search;   // how far looking for its end has gone
  };
  // A note whose spelling waits for its <staff>: its pitch, and its
  // accidental once read.
  struct WaitingNote {
    PitchElement pitch;
    std::size_t closeStart;
    std::optional<std::pair<std::size_t, std::size_t>> accidental;
  };

  // Scans `writable` on from pos_; false on failure. `atEnd`: nothing
  // follows. The mode is chosen here, once for each piece: the pass itself
  // is made for one mode, kFull for a musician's transposition.
  bool scan(std::span<char> writable, bool atEnd, OutputBuffer& out, OutputBuffer& console) {
    out_ = &out;
    console_ = &console;
    return full_ ? scanAs<true>(writable, atEnd) : scanAs<false>(writable, atEnd);
  }
  template <bool kFull>
  bool scanAs(std::span<char> writable, bool atEnd);
  // How a step of the pass ends: it goes on, waits for more of the score
  // (or its end), or fails (failure() tells why).
  enum class Step { kGoOn, kWait, kFail };
  // Goes on with what the last piece left open: a measure tag, markup, a
  // pitch element, a held element.
  template <bool kFull>
  Step goOnWithOpen(std::span<char> writable, bool atEnd);
  // From one tidy pitch element to the next, each moved in one go, and in
  // full mode past the notes' starts and the elements dealt with where they
  // stand: most of what a score holds. The next tag of interest that is
  // none of them; npos at the text's end, and on failure.
  template <bool kFull>
  std::size_t moveTidyRun(std::span<char> writable, const PitchSinks& sinks);
  // The tag of interest at `lt`: markup, a part, a pitch element, a measure,
  // or an element of the full mode's table.
  template <bool kFull>
  Step startAt(std::span<char> writable, std::size_t lt, bool atEnd);
  // A pitch element's start tag at `lt`, opened.
  Step openPitch(std::string_view text, std::size_t lt, bool atEnd);
  // An element of the full mode's table at `lt`: held, or noted.
  Step holdOrNote(std::span<char> writable, std::size_t lt, bool atEnd);
  // A pitch element read whole, ending at `closeStart`: moved and written.
  template <bool kFull>
  bool pitchRead(std::span<char> writable, std::size_t closeStart);
  // Looks for the end of the held element; rewrites it once found. False on
  // failure; `waiting` set while it goes on past the text.
  bool readHeld(std::span<char> writable, bool atEnd, bool& waiting);
  // Spells the note that waited for its staff.
  bool spellWaitingNote(std::span<char> writable);
  // Bytes moved back by `by` as the text before them is let go.
  void shiftBack(std::size_t by);
  // Looks through the bytes the pass has not reached for the keys and
  // <transpose>s written after a <backup> that hold from their measure's
  // start (keys_in_time.h).
  void lookForAttributesAhead(std::string_view text);
  // The note or chord symbol at `lt` comes: the <attributes> found ahead
  // whose measure has started are taken in, where they still stand ahead.
  void takeAttributesAhead(std::size_t lt) {
    if (!attributesAhead_.empty() && attributesAhead_.front().measure < lt) [[unlikely]] {
      takeAttributesAheadNow(lt);
    }
  }
  void takeAttributesAheadNow(std::size_t lt);
  // The part whose start tag stands at `lt`: whether it moves. False while
  // the tag goes on past the text (pos_ and cutTag_ then set), or on failure.
  template <bool kFull>
  bool enterPart(std::span<char> writable, std::size_t lt, bool atEnd);
  // Reads the measure number on from pos_; false while the tag goes on.
  bool readMeasureNumber(std::string_view text, bool atEnd);
  // Where the bytes that must be held back start.
  std::size_t holdFrom(std::string_view text) const;
  bool fail(std::string_view text, std::size_t at, std::string reason);
  // Puts before the note at `at` the <attributes> with `instrument`'s
  // <transpose> that its part, rewritten for it, has not had yet; false on
  // failure.
  bool putBeforeNote(std::string_view text, std::size_t at, const Instrument& instrument);

  std::int64_t key_;
  std::optional<FullMode> full_;  // set for a musician's transposition
  PitchMover mover_;              // tidy and compact pitch elements, with their tables and layouts
  TracedRange range_;

  ScanWindow window_;  // the bytes not let go yet: the text scanned
  // Where the piece being scanned writes: the transposed bytes, the trace.
  OutputBuffer* out_ = nullptr;
  OutputBuffer* console_ = nullptr;
  std::size_t pos_ = 0;  // where scanning goes on in it

  Markup markup_ = Markup::kNone;  // open since the window's mark
  PitchElement pitch_;             // while inPitch_
  bool inPitch_ = false;
  bool cutTag_ = false;  // a tag at pos_ is cut by the end of the text
  std::optional<MeasureNumber> measure_;
  std::optional<ScanFailure> failure_;
  std::vector<ScanFailure> warnings_;

  // The parts that move, by id, when not all do; and whether the part the
  // scanner is in stays as it is.
  std::optional<std::vector<std::string>> only_;
  bool traced_ = true;          // banners and trace lines are made
  TagOfInterestSearch search_;  // plain mode's search for the next tag it needs
  bool partStays_ = false;

  std::optional<Held> held_;
  std::optional<WaitingNote> waiting_;
  // An <attributes> with a key or a <transpose> that holds from its
  // measure's start though written after notes of the measure: the
  // measure's start tag, where the element stands, and its bytes.
  struct AttributesAhead {
    std::size_t measure, at;
    std::string element;
  };
  std::vector<AttributesAhead> attributesAhead_;  // in the order of the score
  std::size_t attributesLookedFor_ = 0;           // where looking for them goes on
  MeasureSoFar measureSoFar_;                     // what looking back from the last of them found
  EditList edits_;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_SCORE_SCANNER_H_
