// The pitches of a score moved by one amount, each spelled and traced once:
// a score writes the same few dozen pitches again and again.
#ifndef NOTAVO_MUSICXML_PITCH_MEMO_H_
#define NOTAVO_MUSICXML_PITCH_MEMO_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "music/spelled_interval.h"

namespace notavo {

// What a pitch becomes: its new letter, octave digit and alter (its text,
// empty for none; a sharp is "1"), its trace line (32 bytes may be read from
// its start: see OutputBuffer::appendOf32), and its pitch number as written.
struct MovedPitch {
  char letter = 0;
  char digit = 0;
  bool sharp = false;  // the alter is "1"
  std::string_view alter;
  int pitchNumber = 0;
  std::string_view trace;
};

// The tables of moved pitches have a slot for each step 'A' to 'G', alter
// row (see PitchMemo::alterRow) and octave digit.
inline constexpr std::size_t kMemoSteps = 7, kMemoAlters = 6, kMemoOctaves = 10;
inline constexpr std::size_t kMemoSlots = kMemoSteps * kMemoAlters * kMemoOctaves;
// The slot of a pitch so written; kMemoSlots for one the tables do not keep.
// The alter of each row as a whole number of semitones.
inline constexpr std::array<std::int64_t, kMemoAlters> kRowWhole = {0, 1, -1, 0, 2, -2};

inline std::size_t memoSlot(char step, std::size_t alterRow, char octave) {
  const auto stepAt = static_cast<unsigned char>(step - 'A');
  const auto octaveAt = static_cast<unsigned char>(octave - '0');
  if (stepAt >= kMemoSteps || octaveAt >= kMemoOctaves || alterRow >= kMemoAlters) {
    return kMemoSlots;
  }
  return (stepAt * kMemoAlters + alterRow) * kMemoOctaves + octaveAt;
}

class PitchMemo {
 public:
  explicit PitchMemo(std::int64_t key);
  ~PitchMemo();

  // The row of the table for an alter written so (`hasAlter`), or nothing
  // for one it does not keep: none, or a whole number from -2 to 2 written
  // plainly ("1", "-1", "0", "2", "-2").
  static std::optional<std::size_t> alterRow(std::string_view alter, bool hasAlter);

  // The pitch written with this step, alter known by its row and octave,
  // moved: from memory after the first time, in a few instructions. Nothing
  // for a pitch it does not keep (a step or octave other than a letter and
  // a digit) or that cannot be moved; respell() tells why.
  const MovedPitch* find(char step, std::size_t alterRow, char octave) {
    const std::size_t slot = memoSlot(step, alterRow, octave);
    if (entries_ && slot < kMemoSlots && entries_[slot].state == Entry::State::kMoved) {
      return &entries_[slot].moved;
    }
    return moveOnce(step, alterRow, octave);
  }

 private:
  // The longest trace line of a whole alter: "(-2) 0 C- - 0 C \n" and the like.
  static constexpr std::size_t kLongestTrace = 24;
  static constexpr std::size_t kTraceRoom = 32;  // readable behind the trace's start
  struct Entry {
    enum class State : unsigned char { kUnknown, kMoved, kNotMoved } state = State::kUnknown;
    std::array<char, kTraceRoom> trace{};
    MovedPitch moved;
  };
  // The entry for a pitch, filled in the first time it is asked for.
  const MovedPitch* moveOnce(char step, std::size_t alterRow, char octave);

  // The table a thread keeps from one score to the next, and its amount.
  struct Kept {
    std::int64_t key = 0;
    std::unique_ptr<Entry[]> entries;
  };
  static Kept& kept();

  std::int64_t key_;
  std::unique_ptr<Entry[]> entries_;  // made at the first note, or kept from the last score
};

// What a pitch becomes in a musician's transposition: as above, its
// spelling as written and as moved, and the interval it moved by.
struct SpelledMove {
  MovedPitch moved;
  SpelledPitch written, spelled;
  SpelledInterval interval;
};

// The pitches of a score moved by spelled intervals, each spelled and traced
// once for the interval its letter moves by: while a part's key stays, the
// same few dozen pitches again and again.
class SpelledMemo {
 public:
  SpelledMemo();
  ~SpelledMemo();

  // The pitch written with this step, alter (by its row, see
  // PitchMemo::alterRow) and octave, moved by the interval `intervals` give
  // its letter: from memory while that interval stays the same. Nothing for
  // a pitch it does not keep or that cannot be moved; respellInKey() tells
  // why.
  const SpelledMove* find(char step, std::size_t alterRow, char octave,
                          const LetterIntervals& intervals) {
    if (const SpelledMove* move = known(step, alterRow, octave, intervals)) return move;
    return moveOnce(step, alterRow, octave, intervals);
  }
  // The same where it is in memory; null otherwise.
  const SpelledMove* known(char step, std::size_t alterRow, char octave,
                           const LetterIntervals& intervals) const {
    // The letters from 'A' as counted from C.
    static constexpr std::array<int, kMemoSteps> kLetterOfStep = {5, 6, 0, 1, 2, 3, 4};
    const std::size_t slot = memoSlot(step, alterRow, octave);
    if (!entries_ || slot == kMemoSlots) return nullptr;
    const Entry& entry = entries_[slot];
    if (entry.state != Entry::State::kMoved ||
        entry.move.interval != intervals.of(kLetterOfStep[static_cast<std::size_t>(step - 'A')],
                                            DecimalAlter{kRowWhole[alterRow], 0})) {
      return nullptr;
    }
    return &entry.move;
  }

 private:
  static constexpr std::size_t kLongestTrace = 24, kTraceRoom = 32;
  struct Entry {
    enum class State : unsigned char { kUnknown, kMoved, kNotMoved } state = State::kUnknown;
    std::array<char, kTraceRoom> trace{};
    std::array<char, 8> alter{};
    SpelledMove move;
  };
  // The entry for a pitch, filled anew the first time it is asked for with
  // its letter's interval.
  const SpelledMove* moveOnce(char step, std::size_t alterRow, char octave,
                              const LetterIntervals& intervals);
  static std::unique_ptr<Entry[]>& kept();  // the table a thread keeps for its next score

  std::unique_ptr<Entry[]> entries_;  // made at the first note, or kept from the last score
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_MEMO_H_
