#include "musicxml/pitch_mover.h"

#include <algorithm>

#include "musicxml/pitch_reader.h"

namespace notavo {

template <bool kFull>
TidyOutcome PitchMover::move(std::span<char> writable, std::size_t start, const PitchSinks& sinks,
                             FullMode* full, std::size_t& end) {
  const std::string_view text(writable.data(), writable.size());
  // Right behind another tag, as in a minified score: on one line.
  if (start > 0 && text[start - 1] == '>') return moveCompact(writable, start, sinks, full, end);
  // On one line with blanks between the tags, as the last one was.
  if (lastOnOneLine_) {
    const TidyOutcome outcome = moveCompact(writable, start, sinks, full, end);
    if (outcome != TidyOutcome::kNotMoved) return outcome;
  }
  // Laid out as one of the last ones, or read line by line.
  const KeptLayout* kept = layouts_.match(text, start);
  if (!kept) {
    std::optional<TidyPitch> read;
    kept = keepLayoutOf(text, start, read);
    if (!kept) {
      if (read) return spellTidy<kFull>(writable, *read, sinks, full, end);
      const TidyOutcome outcome = moveCompact(writable, start, sinks, full, end);
      lastOnOneLine_ = outcome != TidyOutcome::kNotMoved;
      return outcome;
    }
  }
  lastOnOneLine_ = false;
  if (kept->alterRow) {
    // Most notes: a pitch the table knows.
    const TidyPitch& parts = kept->pitch;
    const char letter = text[start + parts.letter], digit = text[start + parts.digit];
    if constexpr (kFull) {
      if (const SpelledMove* known =
              spelled_.find(letter, *kept->alterRow, digit, full->noteInterval())) {
        const TidyOutcome outcome = writeSpelledPitch(writable, start, *kept, known->moved, sinks);
        if (outcome == TidyOutcome::kWritten) {
          end = start + parts.end;
          full->notePitched(known->written, known->spelled, known->interval);
        }
        return outcome;
      }
    } else {
      if (const MovedPitch* known = memo_.find(letter, *kept->alterRow, digit)) {
        const TidyOutcome outcome = writeMovedPitch(writable, start, *kept, *known, sinks);
        if (outcome == TidyOutcome::kWritten) end = start + parts.end;
        return outcome;
      }
    }
  }
  return spellTidy<kFull>(writable, movedTo(kept->pitch, 0, start), sinks, full, end);
}
template TidyOutcome PitchMover::move<false>(std::span<char>, std::size_t, const PitchSinks&,
                                             FullMode*, std::size_t&);
template TidyOutcome PitchMover::move<true>(std::span<char>, std::size_t, const PitchSinks&,
                                            FullMode*, std::size_t&);

TidyOutcome PitchMover::moveCompact(std::span<char> writable, std::size_t start,
                                    const PitchSinks& sinks, FullMode* full, std::size_t& end) {
  const std::string_view text(writable.data(), writable.size());
  const std::string_view window(text.data(), std::min(text.size(), start + kLongestPitchElement));
  const std::optional<CompactPitch> compact = readCompactPitch(window, start);
  if (!compact) return TidyOutcome::kNotMoved;
  const std::optional<std::size_t> row = PitchMemo::alterRow(
      std::string_view(text.data() + compact->alterStart, compact->alterEnd - compact->alterStart),
      compact->hasAlter);
  if (!row) return TidyOutcome::kNotMoved;
  const char letter = text[compact->letter], digit = text[compact->digit];
  const SpelledMove* spelled = full ? findSpelled(*full, letter, *row, digit) : nullptr;
  const MovedPitch* known =
      full ? (spelled ? &spelled->moved : nullptr) : memo_.find(letter, *row, digit);
  if (!known) return TidyOutcome::kNotMoved;
  const TidyOutcome outcome = writeCompactPitch(writable, *compact, *known, sinks);
  if (outcome == TidyOutcome::kWritten) {
    end = compact->end;
    if (spelled) full->notePitched(spelled->written, spelled->spelled, spelled->interval);
  }
  return outcome;
}

const SpelledMove* PitchMover::findSpelled(FullMode& full, char step, std::size_t alterRow,
                                           char octave) {
  // Nearly always every staff moves alike and the pitch is in memory: no call.
  if (const LetterIntervals* every = full.intervalsOfEveryStaff()) {
    if (const SpelledMove* known = spelled_.known(step, alterRow, octave, *every)) return known;
  }
  return spellAnew(full, step, alterRow, octave);
}

const SpelledMove* PitchMover::spellAnew(FullMode& full, char step, std::size_t alterRow,
                                         char octave) {
  return spelled_.find(step, alterRow, octave, full.noteInterval());
}

const KeptLayout* PitchMover::keepLayoutOf(std::string_view text, std::size_t start,
                                           std::optional<TidyPitch>& read) {
  const std::string_view window(text.data(), std::min(text.size(), start + kLongestPitchElement));
  read = readTidyPitch(window, start);
  // Kept as read, before it is written.
  return read ? layouts_.keep(text, start, *read) : nullptr;
}

template <bool kFull>
TidyOutcome PitchMover::spellTidy(std::span<char> writable, const TidyPitch& pitch,
                                  const PitchSinks& sinks, FullMode* full, std::size_t& end) {
  TidyOutcome outcome = TidyOutcome::kNotMoved;
  if constexpr (!kFull) {
    outcome = transposeTidyPitch(writable, pitch, PitchMove{key_}, sinks, nullptr);
  } else {
    RespelledPitch note;
    outcome =
        transposeTidyPitch(writable, pitch, PitchMove{key_, &full->noteInterval()}, sinks, &note);
    if (outcome == TidyOutcome::kWritten) full->notePitched(note);
  }
  if (outcome == TidyOutcome::kWritten) end = pitch.end;
  return outcome;
}

}  // namespace notavo
