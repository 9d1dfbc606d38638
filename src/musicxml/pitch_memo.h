// The pitches of a score moved by one amount, each spelled and traced once:
// a score writes the same few dozen pitches again and again.
#ifndef NOTAVO_MUSICXML_PITCH_MEMO_H_
#define NOTAVO_MUSICXML_PITCH_MEMO_H_

#include <array>
#include <cstdint>
#include <memory>
#include <new>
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
// The alter of each row as a whole number of semitones.
inline constexpr std::array<std::int64_t, kMemoAlters> kRowWhole = {0, 1, -1, 0, 2, -2};

// What a step's byte and an octave digit's byte add to a pitch's slot: by
// octave first, as a score's pitches lie in a few octaves, so that its
// entries share a few pages of memory. Any other byte adds kNoSlot, which
// takes the sum past every slot.
struct SlotParts {
  static constexpr std::uint16_t kNoSlot = 0x4000;
  std::array<std::uint16_t, 256> byStep{}, byOctave{};
};
inline constexpr SlotParts kSlotParts = [] {
  SlotParts parts;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const std::size_t stepAt = byte - 'A', octaveAt = byte - '0';
    parts.byStep[byte] = static_cast<std::uint16_t>(
        byte >= 'A' && stepAt < kMemoSteps ? stepAt * kMemoAlters : SlotParts::kNoSlot);
    parts.byOctave[byte] = static_cast<std::uint16_t>(byte >= '0' && octaveAt < kMemoOctaves
                                                          ? octaveAt * kMemoSteps * kMemoAlters
                                                          : SlotParts::kNoSlot);
  }
  return parts;
}();

// The slot of a pitch so written; kMemoSlots for one the tables do not keep.
inline std::size_t memoSlot(char step, std::size_t alterRow, char octave) {
  const std::size_t slot = std::size_t{kSlotParts.byStep[static_cast<unsigned char>(step)]} +
                           kSlotParts.byOctave[static_cast<unsigned char>(octave)] + alterRow;
  return slot < kMemoSlots && alterRow < kMemoAlters ? slot : kMemoSlots;
}

// A table of kMemoSlots entries whose states (all `unknown` at first) stand
// apart from the entries: only the states are written when it is made, and
// an entry's bytes only when it is first filled, so that a table touches
// the few pages of memory its score's pitches need.
template <typename Entry>
struct MemoTable {
  enum class State : unsigned char { kUnknown, kMoved, kNotMoved };
  std::array<State, kMemoSlots> states{};
  union Slot {
    Slot() {}  // left unwritten
    Entry entry;
  };
  std::array<Slot, kMemoSlots> slots;

  // A new table; its entries are filled in place by fill().
  static std::unique_ptr<MemoTable> make() { return std::unique_ptr<MemoTable>(new MemoTable); }
  Entry& fill(std::size_t slot) { return *new (&slots[slot].entry) Entry{}; }
  Entry& at(std::size_t slot) { return slots[slot].entry; }
  const Entry& at(std::size_t slot) const { return slots[slot].entry; }
};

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
    if (table_ && slot < kMemoSlots && table_->states[slot] == Table::State::kMoved) {
      return &table_->at(slot).moved;
    }
    return moveOnce(step, alterRow, octave);
  }

 private:
  // The longest trace line of a whole alter: "(-2) 0 C- - 0 C \n" and the like.
  static constexpr std::size_t kLongestTrace = 24;
  static constexpr std::size_t kTraceRoom = 32;  // readable behind the trace's start
  struct Entry {
    std::array<char, kTraceRoom> trace{};
    MovedPitch moved;
  };
  using Table = MemoTable<Entry>;
  // The entry for a pitch, filled in the first time it is asked for.
  const MovedPitch* moveOnce(char step, std::size_t alterRow, char octave);

  // The table a thread keeps from one score to the next, and its amount.
  // (Nothing to destroy: see letGoOfKeptPitchTables.)
  struct Kept {
    std::int64_t key = 0;
    Table* table = nullptr;  // owned
  };
  static Kept& kept();
  friend void letGoOfKeptPitchTables();

  std::int64_t key_;
  std::unique_ptr<Table> table_;  // made at the first note, or kept from the last score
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
    if (!table_ || slot == kMemoSlots || table_->states[slot] != Table::State::kMoved) {
      return nullptr;
    }
    const Entry& entry = table_->at(slot);
    if (entry.move.interval != intervals.of(kLetterOfStep[static_cast<std::size_t>(step - 'A')],
                                            DecimalAlter{kRowWhole[alterRow], 0})) {
      return nullptr;
    }
    return &entry.move;
  }

 private:
  static constexpr std::size_t kLongestTrace = 24, kTraceRoom = 32;
  struct Entry {
    std::array<char, kTraceRoom> trace{};
    std::array<char, 8> alter{};
    SpelledMove move;
  };
  using Table = MemoTable<Entry>;
  // The entry for a pitch, filled anew the first time it is asked for with
  // its letter's interval.
  const SpelledMove* moveOnce(char step, std::size_t alterRow, char octave,
                              const LetterIntervals& intervals);
  // The table a thread keeps for its next score (owned; see
  // letGoOfKeptPitchTables).
  static Table*& kept();
  friend void letGoOfKeptPitchTables();

  std::unique_ptr<Table> table_;  // made at the first note, or kept from the last score
};

// Lets go of the tables of moved pitches the calling thread keeps for its
// next score. A thread that moved pitches calls it before it ends: the
// tables are kept by plain pointers, as a thread's own object with a
// destructor is not destroyed safely everywhere (with MinGW-w64 it may run
// after the thread's storage is gone).
void letGoOfKeptPitchTables();

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_MEMO_H_
