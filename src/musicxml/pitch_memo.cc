#include "musicxml/pitch_memo.h"

#include <algorithm>
#include <optional>

#include "music/pitch_speller.h"
#include "musicxml/trace.h"
#include "stream/output_buffer.h"

namespace notavo {

namespace {

// The alters of the rows, as written; a missing one first.
constexpr std::array<std::string_view, 6> kRowAlters = {"", "1", "-1", "0", "2", "-2"};

}  // namespace

std::optional<std::size_t> PitchMemo::alterRow(std::string_view alter, bool hasAlter) {
  static_assert(kRowAlters.size() == kMemoAlters);
  if (!hasAlter) return 0;
  for (std::size_t row = 1; row < kRowAlters.size(); ++row) {
    if (alter == kRowAlters[row]) return row;
  }
  return std::nullopt;
}

PitchMemo::PitchMemo(std::int64_t key) : key_(key) {}

PitchMemo::~PitchMemo() = default;

const MovedPitch* PitchMemo::moveOnce(char step, std::size_t alterRow, char octave) {
  const std::size_t slot = memoSlot(step, alterRow, octave);
  if (slot == kMemoSlots) return nullptr;
  if (!entries_) entries_ = std::make_unique<Entry[]>(kMemoSlots);
  Entry& entry = entries_[slot];
  if (entry.state == Entry::State::kUnknown) {
    const std::string_view stepText(&step, 1), octaveText(&octave, 1);
    const std::string_view alter = kRowAlters[alterRow];
    RespelledPitch note;
    OutputBuffer trace;
    const bool moved =
        !respell(WrittenPitch{stepText, alter, alterRow != 0, octaveText}, key_, note);
    if (moved) appendTraceLine(note, trace);
    if (!moved || trace.size() > kLongestTrace) {
      entry.state = Entry::State::kNotMoved;
    } else {
      entry.state = Entry::State::kMoved;
      std::copy(trace.view().begin(), trace.view().end(), entry.trace.begin());
      // Moved by semitones, a pitch is natural or sharp.
      const bool sharp = !note.newAlter.empty();
      entry.moved = MovedPitch{note.newName.letter(),
                               static_cast<char>('0' + note.newOctave),
                               sharp,
                               sharp ? "1" : "",
                               note.pitchNumber,
                               std::string_view(entry.trace.data(), trace.size())};
    }
  }
  return entry.state == Entry::State::kMoved ? &entry.moved : nullptr;
}

SpelledMemo::SpelledMemo() = default;

SpelledMemo::~SpelledMemo() = default;

const SpelledMove* SpelledMemo::moveOnce(char step, std::size_t alterRow, char octave,
                                         const LetterIntervals& intervals) {
  const std::size_t slot = memoSlot(step, alterRow, octave);
  const std::optional<int> letter = letterOf(step);
  if (slot == kMemoSlots || !letter) return nullptr;
  if (!entries_) entries_ = std::make_unique<Entry[]>(kMemoSlots);
  Entry& entry = entries_[slot];
  const SpelledInterval& interval = intervals.of(*letter);
  if (entry.state == Entry::State::kUnknown || entry.move.interval != interval) {
    entry.move.interval = interval;
    const std::string_view stepText(&step, 1), octaveText(&octave, 1);
    RespelledPitch note;
    OutputBuffer trace;
    const bool moved = !respellInKey(
        WrittenPitch{stepText, kRowAlters[alterRow], alterRow != 0, octaveText}, interval, note);
    if (moved) appendTraceLine(note, trace);
    if (!moved || trace.size() > kLongestTrace || note.newAlter.size() > entry.alter.size()) {
      entry.state = Entry::State::kNotMoved;
    } else {
      entry.state = Entry::State::kMoved;
      std::copy(trace.view().begin(), trace.view().end(), entry.trace.begin());
      std::copy(note.newAlter.begin(), note.newAlter.end(), entry.alter.begin());
      entry.move.moved = MovedPitch{
          note.newName.letter(), static_cast<char>('0' + note.newOctave),
          note.newAlter == "1",  std::string_view(entry.alter.data(), note.newAlter.size()),
          note.pitchNumber,      std::string_view(entry.trace.data(), trace.size())};
      entry.move.written = note.oldSpelling;
      entry.move.spelled = note.newSpelling;
    }
  }
  return entry.state == Entry::State::kMoved ? &entry.move : nullptr;
}

}  // namespace notavo
