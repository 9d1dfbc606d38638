/*
 * Respells a pitch once and answers later requests for it from a table indexed by step, alter row
 * and octave. A lookup that finds no usable entry ends in moveOnce, which spells the pitch, builds
 * its trace line and records either the result or the failure. One memo works for a fixed number
 * of semitones, the other for intervals that may change between calls. Tables pass from a memo to
 * the next one on the same thread through thread-local pointers, so the memo or the thread's slot
 * owns a table, not both.
 */
#include "musicxml/pitch_memo.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "music/pitch_speller.h"
#include "musicxml/trace.h"
#include "stream/output_buffer.h"

namespace notavo {

namespace {

// The alters of the rows, as written; a missing one first.
constexpr std::array<std::string_view, 6> kRowAlters = {"", "1", "-1", "0", "2", "-2"};

}  // namespace

// The match is on exact text: "0" is row 3, apart from a missing alter in row 0, while "+1", "1.0"
// or an element with empty content has no row.
std::optional<std::size_t> PitchMemo::alterRow(std::string_view alter, bool hasAlter) {
  static_assert(kRowAlters.size() == kMemoAlters);
  if (!hasAlter) return 0;
  for (std::size_t row = 1; row < kRowAlters.size(); ++row) {
    if (alter == kRowAlters[row]) return row;
  }
  return std::nullopt;
}

// The table of the last score a thread moved is kept for its next score:
// a run of many scores moves each by the same amount, and most write the
// same pitches.
PitchMemo::Kept& PitchMemo::kept() {
  thread_local Kept table;
  return table;
}

PitchMemo::PitchMemo(std::int64_t key) : key_(key) {
  Kept& last = kept();
  // A table made for another key stays where it is until a memo holding its own table is destroyed
  // and replaces it.
  if (last.table && last.key == key) table_.reset(std::exchange(last.table, nullptr));
}

PitchMemo::~PitchMemo() {
  if (!table_) return;
  Kept& last = kept();
  delete last.table;
  last.key = key_;
  last.table = table_.release();
}

const MovedPitch* PitchMemo::moveOnce(char step, std::size_t alterRow, char octave) {
  // For example 'C', row 1, '4' gives 2 * 6 + 4 * 42 + 1 = slot 181 of 420.
  const std::size_t slot = memoSlot(step, alterRow, octave);
  if (slot == kMemoSlots) return nullptr;
  if (!table_) table_ = Table::make();
  Table::State& state = table_->states[slot];
  if (state == Table::State::kUnknown) {
    Entry& entry = table_->fill(slot);
    const std::string_view stepText(&step, 1), octaveText(&octave, 1);
    const std::string_view alter = kRowAlters[alterRow];
    RespelledPitch note;
    OutputBuffer trace;
    const bool moved =
        !respell(WrittenPitch{stepText, alter, alterRow != 0, octaveText}, key_, note);
    if (moved) appendTraceLine(note, trace);
    // A failure is remembered too, so the pitch is not spelled again on each request.
    if (!moved || trace.size() > kLongestTrace) {
      state = Table::State::kNotMoved;
    } else {
      state = Table::State::kMoved;
      std::copy(trace.view().begin(), trace.view().end(), entry.trace.begin());
      // Moved by semitones, a pitch is natural or sharp.
      const bool sharp = !note.newAlter.empty();
      // The trace view points into the entry itself, as the local buffer is gone after the return;
      // the entry must therefore stay in its slot and not be copied elsewhere.
      entry.moved = MovedPitch{note.newName.letter(),
                               static_cast<char>('0' + note.newOctave),
                               sharp,
                               sharp ? "1" : "",
                               note.pitchNumber,
                               std::string_view(entry.trace.data(), trace.size())};
    }
  }
  return state == Table::State::kMoved ? &table_->at(slot).moved : nullptr;
}

// As for PitchMemo: the table of a thread's last score serves its next (an
// entry serves only while its letter's interval is the one it was spelled
// for, whatever the score).
SpelledMemo::Table*& SpelledMemo::kept() {
  thread_local Table* table = nullptr;
  return table;
}

// No key is compared here, since each entry carries the interval it was spelled for.
SpelledMemo::SpelledMemo() : table_(std::exchange(kept(), nullptr)) {}

SpelledMemo::~SpelledMemo() {
  if (!table_) return;
  delete kept();
  kept() = table_.release();
}

void letGoOfKeptPitchTables() {
  PitchMemo::Kept& plain = PitchMemo::kept();
  delete std::exchange(plain.table, nullptr);
  // Both pointers are null afterwards, so a repeated call does nothing; a memo destroyed later
  // would leave a table behind again.
  delete std::exchange(SpelledMemo::kept(), nullptr);
}

const SpelledMove* SpelledMemo::moveOnce(char step, std::size_t alterRow, char octave,
                                         const LetterIntervals& intervals) {
  const std::size_t slot = memoSlot(step, alterRow, octave);
  const std::optional<int> letter = letterOf(step);
  if (slot == kMemoSlots || !letter) return nullptr;
  if (!table_) table_ = Table::make();
  Table::State& state = table_->states[slot];
  const SpelledInterval& interval = intervals.of(*letter, DecimalAlter{kRowWhole[alterRow], 0});
  // The state is tested first because an unknown slot's entry has never been written and must not
  // be read.
  if (state == Table::State::kUnknown || table_->at(slot).move.interval != interval) {
    Entry& entry = table_->fill(slot);
    // Stored before the outcome is known, so that a failure also holds for this interval only.
    entry.move.interval = interval;
    const std::string_view stepText(&step, 1), octaveText(&octave, 1);
    RespelledPitch note;
    OutputBuffer trace;
    const bool moved = !respellInKey(
        WrittenPitch{stepText, kRowAlters[alterRow], alterRow != 0, octaveText}, interval, note);
    if (moved) appendTraceLine(note, trace);
    if (!moved || trace.size() > kLongestTrace || note.newAlter.size() > entry.alter.size()) {
      state = Table::State::kNotMoved;
    } else {
      state = Table::State::kMoved;
      std::copy(trace.view().begin(), trace.view().end(), entry.trace.begin());
      std::copy(note.newAlter.begin(), note.newAlter.end(), entry.alter.begin());
      // Here a false sharp does not mean natural: "-1" or "2" gives false as well, and the alter
      // text decides.
      entry.move.moved = MovedPitch{
          note.newName.letter(), static_cast<char>('0' + note.newOctave),
          note.newAlter == "1",  std::string_view(entry.alter.data(), note.newAlter.size()),
          note.pitchNumber,      std::string_view(entry.trace.data(), trace.size())};
      entry.move.written = note.oldSpelling;
      entry.move.spelled = note.newSpelling;
    }
  }
  return state == Table::State::kMoved ? &table_->at(slot).move : nullptr;
}

}  // namespace notavo
