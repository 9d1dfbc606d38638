// What a musician's transposition keeps in mind as the score streams by: the
// key in force on each staff of each part (a key that lands on seven or more
// sharps or flats moves its notes one letter more or less), and the tuning of
// tablature staves.
#ifndef NOTAVO_MUSICXML_KEY_CONTEXT_H_
#define NOTAVO_MUSICXML_KEY_CONTEXT_H_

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

class KeyContext {
 public:
  // Moving as `transposition` says.
  explicit KeyContext(const FullTransposition& transposition);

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
  void onKeyInPlace(const KeyAlters& alters, int staff);
  // A transposing instrument's distance from concert pitch, taken out or
  // put back from here on, on staff `staff` only (0: every staff): the
  // notes and keys there move by it beside the run's interval.
  void onShift(const SpelledInterval& shift, int staff);
  // What is done with transposing instruments.
  PitchChange change() const { return transposition_.change; }
  // The fifths that a key of `fifths`, once cancelled, was moved to.
  std::int64_t movedFifths(std::int64_t fifths);
  // The part's own interval, before any key beyond seven.
  const SpelledInterval& partInterval();

  // The intervals the notes of `staff` move by now, by their letter.
  const LetterIntervals& intervalFor(int staff) {
    // Nearly always every staff moves alike.
    if (part_ != nullptr && part_->decided && part_->ownKeys.empty()) return part_->everyStaff;
    return ownIntervalFor(staff);
  }
  // The intervals every staff of the current part moves by, when they all
  // move alike and the part's interval is settled; null otherwise.
  const LetterIntervals* sameOnEveryStaff() const {
    return part_ != nullptr && part_->decided && part_->ownKeys.empty() ? &part_->everyStaff
                                                                        : nullptr;
  }
  // True when the staves of the current part move by different intervals,
  // so that a note's staff must be known before it is spelled.
  bool stavesDiffer() const;

  // The number of staves of the current part, from <staves>.
  void setStaves(int count);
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
  struct Part {
    std::optional<std::int64_t> firstFifths;  // its first key, as the look ahead found it
    bool decided = false;  // its interval settled, at its first key or its first note
    SpelledInterval interval;
    LetterIntervals everyStaff;                            // of the last key for all staves
    std::vector<std::pair<int, LetterIntervals>> ownKeys;  // staves with a key of their own
    // The keys in force as written: for all staves (once there is one), and
    // for staves of their own; no fifths for a key spelled step by step.
    std::optional<std::optional<std::int64_t>> key;
    std::vector<std::pair<int, std::optional<std::int64_t>>> ownFifths;
    std::vector<std::pair<int, SpelledInterval>> ownShifts;  // staves with an interval of their own
    int staves = 1;
    std::map<std::pair<int, int>, std::int64_t> tunings;  // (staff, line) to semitone
    std::map<int, int> staffLines;                        // staff to its lines
  };
  void decide(Part& part, std::int64_t firstFifths);
  const LetterIntervals& ownIntervalFor(int staff);
  void setIntervals(Part& part, int staff, const LetterIntervals& intervals);
  // The key `fifths` on `staff` moved by the interval of that staff.
  MovedKey applyKey(Part& part, std::optional<std::int64_t> fifths, int staff);
  Part& current();
  // The lines of a tablature staff: as given, else its highest tuned line.
  int linesOf(const Part& part, int staff) const;

  FullTransposition transposition_;
  std::map<std::string, Part, std::less<>> parts_;
  Part* part_ = nullptr;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_KEY_CONTEXT_H_
