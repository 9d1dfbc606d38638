// What a musician's transposition keeps in mind of each part as the score
// streams by: its interval, the key in force (a key that lands on seven or
// more sharps or flats moves its notes one letter more or less), and a record
// for each staff with anything of its own: a key, a transposing interval, a
// tablature tuning.
#ifndef NOTAVO_MUSICXML_PART_CONTEXT_H_
#define NOTAVO_MUSICXML_PART_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "music/diatonic.h"
#include "music/spelled_interval.h"
#include "music/transposition.h"

namespace notavo {

class PartContext {
 public:
  // Moving as `transposition` says.
  explicit PartContext(const FullTransposition& transposition);

  // The part whose elements follow, by its id; a part seen before (as in a
  // score written measure by measure) goes on where it stopped.
  void enterPart(std::string_view id);

  // A key signature of the current part, on staff `staff` only (0: every
  // staff): its fifths when it has them, nothing for a key spelled step by
  // step. Gives the key moved, and its notes move by the interval in it.
  MovedKey onKey(std::optional<std::int64_t> fifths, int staff);
  // True when keys stay as they are and the notes move within them.
  bool keysStay() const { return transposition_.diatonic.has_value(); }
  // Where keys stay: a key signature giving each letter `alters`, on staff
  // `staff` only (0: every staff). Its notes move within it.
  // In a minor key, `minorTonic` is its tonic's letter.
  void onKeyInPlace(const KeyAlters& alters, int staff,
                    std::optional<int> minorTonic = std::nullopt,
                    const KeyFractions& fractions = {});
  // A transposing instrument's distance from concert pitch, taken out or
  // put back from here on, on staff `staff` only (0: every staff): the
  // notes and keys there move by it beside the run's interval.
  void onShift(const SpelledInterval& shift, int staff);
  // A <transpose> of the current part, on staff `staff` only (0: every
  // staff), where it stays written: `away` when it moves the pitch class
  // (a <diatonic> or <chromatic> other than 0). A key of seven sharps or
  // flats in such a part becomes its twin.
  // `fifths`: how far it moves a spelling on the line of fifths.
  void onTranspose(bool away, std::int64_t fifths, int staff);
  // What is done with transposing instruments.
  PitchChange change() const { return transposition_.change; }
  // The instrument the current part is rewritten for (-for); null when it
  // keeps its own.
  const Instrument* instrument() const {
    return part_ != nullptr && part_->rewritten ? transposition_.instrument->instrument : nullptr;
  }
  // The instrument the part `id` is rewritten for; null when none.
  const Instrument* instrumentOf(std::string_view id) const;
  // True while a score with parts rewritten for an instrument has not come
  // to its first part: its part list is read.
  bool partListWanted() const { return transposition_.instrument.has_value() && parts_.empty(); }
  // True the first time it is asked in a part rewritten for an instrument:
  // its first <attributes> is where the instrument's <transpose> goes.
  bool firstAttributesOfInstrument() {
    return instrument() != nullptr && !std::exchange(part_->transposeWritten, true);
  }
  // A note written at `pitch` in a part rewritten for an instrument: counted
  // where it lies outside the instrument's written range.
  void noteWritten(const SpelledPitch& pitch) {
    if (part_ != nullptr && part_->rewritten) countOutside(pitch);
  }
  // The notes of each rewritten part outside the instrument's written
  // range, in the order the parts stand.
  struct OutOfRange {
    std::string part;
    std::size_t below = 0, above = 0;
    SpelledPitch lowest, highest;
  };
  std::vector<OutOfRange> outOfRange() const;
  // The fifths that a key of `fifths`, once cancelled, was moved to.
  std::int64_t movedFifths(std::int64_t fifths);
  // The part's own interval, before any key beyond seven.
  const SpelledInterval& partInterval();

  // The intervals the notes of `staff` move by now, by their letter.
  const LetterIntervals& intervalFor(int staff) {
    // Nearly always every staff moves alike.
    if (part_ != nullptr && part_->decided && !part_->ownIntervals) return part_->everyStaff;
    return ownIntervalFor(staff);
  }
  // The intervals every staff of the current part moves by, when they all
  // move alike and the part's interval is settled; null otherwise.
  const LetterIntervals* sameOnEveryStaff() const {
    return part_ != nullptr && part_->decided && !part_->ownIntervals ? &part_->everyStaff
                                                                      : nullptr;
  }
  // True when the staves of the current part move by different intervals,
  // so that a note's staff must be known before it is spelled.
  bool stavesDiffer() const;

  // The number of staves of the current part, from <staves>.
  void setStaves(int count);
  int staves() const { return part_ != nullptr ? part_->staffCount : 1; }
  // Where a key for every staff, of `fifths`, lands on each staff of the
  // current part (staff 1 first), once taken in by onKey: different where a
  // staff has a transposing interval of its own. Empty where every staff's
  // lands alike.
  std::vector<std::int64_t> keyOnEachStaff(std::int64_t fifths);
  // True when a note's staff tells how its frets move: the part has several
  // staves and tablature on one. (Where its staves move differently,
  // stavesDiffer says so.)
  bool staffMatters() const;

  // The tuning of staff line `line` (1 at the bottom) of a tablature staff,
  // as a semitone from C in octave 0, and the number of its lines.
  void setTuning(int staff, int line, std::int64_t semitone);
  void setStaffLines(int staff, int lines);
  // True when staff `staff` of the current part has a tuning: a tablature
  // staff.
  bool hasTuning(int staff) const;
  // The tuning of string `string` (1 the highest, on the top line).
  std::optional<std::int64_t> tuningOfString(int staff, int string) const;
  // The highest-sounding string of `staff` not above `semitone`.
  std::optional<int> stringFor(int staff, std::int64_t semitone) const;

 private:
  // A key as written: its fifths, or none for a key spelled step by step.
  struct WrittenKey {
    std::optional<std::int64_t> fifths;
  };
  // What one staff of a part has of its own.
  struct Staff {
    int number = 0;
    std::optional<LetterIntervals> intervals;  // its notes', by a key of its own
    std::optional<WrittenKey> key;             // a key of its own, as written
    std::optional<SpelledInterval> shift;      // its own interval (a transposing instrument)
    std::map<int, std::int64_t> tunings;       // a tablature staff's: line (1 at the bottom)
                                               // to semitone
    std::optional<int> lines;                  // as <staff-lines> gives them
    std::optional<bool> transposing;  // written away from its sound, by its own <transpose>
  };
  struct Part {
    std::optional<std::int64_t> firstFifths;  // its first key, as the look ahead found it
    bool firstMinor = false;                  // and whether it is minor
    // Its interval is settled at its first key, or before at its first note
    // or anything else that needs it (settled()).
    bool decided = false;
    SpelledInterval interval;
    LetterIntervals everyStaff;     // the notes' of every staff without a key of its own
    bool ownIntervals = false;      // some staff has intervals of its own
    std::optional<WrittenKey> key;  // the key for every staff, once there is one
    std::vector<Staff> staves;      // the staves with anything of their own
    int staffCount = 1;
    bool tablature = false;       // some staff has a tuning
    bool transposing = false;     // written away from its sound (see onTranspose)
    std::int64_t awayFifths = 0;  // how far, on the line of fifths
    // Written without a key signature (a horn at 0 fifths in a concert key
    // that is not, or a score in open key): its keys of 0 stay; decided at
    // its first key.
    std::optional<bool> keyless;
    // Rewritten for the instrument of -for; its <transpose> written; its
    // notes outside the instrument's range.
    bool rewritten = false;
    bool transposeWritten = false;
    std::size_t order = 0;
    OutOfRange outside;
  };
  // The current part, its interval settled: at its first key, `firstFifths`
  // (none: at something else).
  Part& settled(std::optional<std::int64_t> firstFifths = std::nullopt);
  void decide(Part& part, std::optional<std::int64_t> firstFifths);
  // True when a key of `fifths` in `part` stays at 0 (see Part::keyless).
  bool keylessAt(Part& part, std::int64_t fifths) const;
  static Staff& staffOf(Part& part, int number);
  static const Staff* findStaff(const Part& part, int number);
  void setIntervals(Part& part, int staff, const LetterIntervals& intervals);
  // Which keys of seven stay on `staff` of `part`.
  Sevens sevensFor(const Part& part, int staff) const;
  // Where the key `fifths` on `staff` lands, moved by that staff's interval,
  // and the interval its notes move by.
  MovedKey keyMovedOn(Part& part, std::optional<std::int64_t> fifths, int staff);
  // The key `fifths` on `staff` moved by the interval of that staff.
  MovedKey applyKey(Part& part, std::optional<std::int64_t> fifths, int staff);
  Part& current();
  const LetterIntervals& ownIntervalFor(int staff);
  // The lines of a tablature staff: as given, else its highest tuned line.
  static int linesOf(const Staff& staff);

  void countOutside(const SpelledPitch& pitch);
  // `interval` less the rewritten part's instrument's distance from its sound.
  SpelledInterval forInstrument(const Part& part, SpelledInterval interval) const;

  FullTransposition transposition_;
  std::map<std::string, Part, std::less<>> parts_;
  Part* part_ = nullptr;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PART_CONTEXT_H_
