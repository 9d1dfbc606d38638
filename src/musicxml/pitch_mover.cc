/*
 * Moves one pitch element of a score by trying the cheap ways first: the one-line form, then a
 * layout kept from an earlier element, then a fresh reading. The new pitch comes from the table of
 * the mode in use, or is spelled directly when a tidy element has no answer there. What the last
 * elements looked like is remembered and steers which way is tried first on the next one. In full
 * mode each pitch that was written is also reported to FullMode, and one that was not written is
 * never reported.
 */
#include "musicxml/pitch_mover.h"

#include <algorithm>

#include "musicxml/pitch_reader.h"

namespace notavo {

// `kFull` must agree with whether `full_` is set: the full version dereferences it unchecked,
// while moveCompact() chooses its table by the pointer alone. `end` changes only on kWritten, so
// the caller must not use it after another outcome.
template <bool kFull>
TidyOutcome PitchMover::move(std::span<char> writable, std::size_t start, const PitchSinks& sinks,
                             std::size_t& end) {
  const std::string_view text(writable.data(), writable.size());
  // Right behind another tag, as in a minified score: on one line.
  if (start > 0 && text[start - 1] == '>') {
    // The answer is final here: kNotMoved goes straight back without a try at the kept layouts,
    // and `lastOnOneLine_` stays as it was.
    const Compact moved = moveCompact(writable, start, sinks);
    if (moved.outcome == TidyOutcome::kWritten) end = moved.end;
    return moved.outcome;
  }
  // On one line with blanks between the tags, as the last one was.
  if (lastOnOneLine_) {
    // Only a guess from the element before, so kNotMoved falls through to the layouts; any other
    // outcome is final.
    const Compact moved = moveCompact(writable, start, sinks);
    if (moved.outcome == TidyOutcome::kWritten) end = moved.end;
    if (moved.outcome != TidyOutcome::kNotMoved) return moved.outcome;
  }
  // Laid out as one of the last ones, or read line by line.
  const KeptLayout* kept = layouts_.match(text, start);
  if (!kept) {
    // A null layout has two meanings, told apart by `read`. If filled, the element is tidy but its
    // layout was not kept, and it is spelled from the offsets just read; if empty, it is not tidy
    // and may still be compact.
    std::optional<TidyPitch> read;
    kept = keepLayoutOf(text, start, read);
    if (!kept) {
      if (read) return spellTidy<kFull>(writable, *read, sinks, end);
      const Compact moved = moveCompact(writable, start, sinks);
      if (moved.outcome == TidyOutcome::kWritten) end = moved.end;
      lastOnOneLine_ = moved.outcome != TidyOutcome::kNotMoved;
      return moved.outcome;
    }
  }
  // A tidy element ends the run of one-line ones, so the next element goes to the layouts first.
  lastOnOneLine_ = false;
  if (kept->alterRow) {
    // Most notes: a pitch the table knows.
    const TidyPitch& parts = kept->pitch;
    // A kept layout counts its offsets from the start tag: with `start` 1000 and `parts.letter`
    // 20, the letter is at 1020. The alter's row comes from the layout, so only these two
    // characters are read.
    const char letter = text[start + parts.letter], digit = text[start + parts.digit];
    if constexpr (kFull) {
      if (const SpelledMove* known =
              spelled_.find(letter, *kept->alterRow, digit, full_->noteInterval())) {
        const TidyOutcome outcome = writeSpelledPitch(writable, start, *kept, known->moved, sinks);
        if (outcome == TidyOutcome::kWritten) {
          end = start + parts.end;
          // Reported only after the write succeeded, so that the full mode does not count a pitch
          // that is handled again another way.
          full_->notePitched(known->written, known->spelled, known->interval);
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
  // Reached when the alter has no row, or when the table gave null for this letter and digit. The
  // layout's offsets are shifted from base 0 to `start`, because spellTidy() expects offsets into
  // the whole text.
  return spellTidy<kFull>(writable, movedTo(kept->pitch, 0, start), sinks, end);
}
// The template's body stands in this file only, so both versions are instantiated here for callers
// elsewhere to link to.
template TidyOutcome PitchMover::move<false>(std::span<char>, std::size_t, const PitchSinks&,
                                             std::size_t&);
template TidyOutcome PitchMover::move<true>(std::span<char>, std::size_t, const PitchSinks&,
                                            std::size_t&);

PitchMover::Compact PitchMover::moveCompact(std::span<char> writable, std::size_t start,
                                            const PitchSinks& sinks) {
  const std::string_view text(writable.data(), writable.size());
  // Cuts off how far the reading may run, not where it begins, so the offsets found hold for
  // `text` too. With `start` 1000 the window ends at 66536 at the latest.
  const std::string_view window(text.data(), std::min(text.size(), start + kLongestPitchElement));
  const std::optional<CompactPitch> compact = readCompactPitch(window, start);
  if (!compact) return Compact{TidyOutcome::kNotMoved, 0};
  const std::optional<std::size_t> row = PitchMemo::alterRow(
      std::string_view(text.data() + compact->alterStart, compact->alterEnd - compact->alterStart),
      compact->hasAlter);
  if (!row) return Compact{TidyOutcome::kNotMoved, 0};
  const char letter = text[compact->letter], digit = text[compact->digit];
  // The mode is chosen at run time here, and the plain table is left alone in full mode. Null
  // means that the table does not keep the pitch or cannot move it, since a first asking already
  // spells it.
  const SpelledMove* spelled = full_ ? findSpelled(*full_, letter, *row, digit) : nullptr;
  const MovedPitch* known =
      full_ ? (spelled ? &spelled->moved : nullptr) : memo_.find(letter, *row, digit);
  if (!known) return Compact{TidyOutcome::kNotMoved, 0};
  const TidyOutcome outcome = writeCompactPitch(writable, *compact, *known, sinks);
  // `spelled` is set only in full mode, so it also guards the use of `full_`.
  if (outcome == TidyOutcome::kWritten && spelled) {
    full_->notePitched(spelled->written, spelled->spelled, spelled->interval);
  }
  return Compact{outcome, compact->end};
}

const SpelledMove* PitchMover::findSpelled(FullMode& full, char step, std::size_t alterRow,
                                           char octave) {
  // Nearly always every staff moves alike and the pitch is in memory: no call.
  if (const LetterIntervals* every = full.intervalsOfEveryStaff()) {
    if (const SpelledMove* known = spelled_.known(step, alterRow, octave, *every)) return known;
  }
  // Taken when the staves have no common intervals, or when the pitch is not in memory for the
  // common ones.
  return spellAnew(full, step, alterRow, octave);
}

const SpelledMove* PitchMover::spellAnew(FullMode& full, char step, std::size_t alterRow,
                                         char octave) {
  // Asks for the current note's own interval, which is right for staves that move apart as well.
  return spelled_.find(step, alterRow, octave, full.noteInterval());
}

// `read` is overwritten in every case, and stays filled when the layout cannot be kept, so that
// move() need not read the element twice.
const KeptLayout* PitchMover::keepLayoutOf(std::string_view text, std::size_t start,
                                           std::optional<TidyPitch>& read) {
  const std::string_view window(text.data(), std::min(text.size(), start + kLongestPitchElement));
  read = readTidyPitch(window, start);
  // Kept as read, before it is written.
  return read ? layouts_.keep(text, start, *read) : nullptr;
}

template <bool kFull>
TidyOutcome PitchMover::spellTidy(std::span<char> writable, const TidyPitch& pitch,
                                  const PitchSinks& sinks, std::size_t& end) {
  TidyOutcome outcome = TidyOutcome::kNotMoved;
  if constexpr (!kFull) {
    // Plain mode has nobody to report to, so no respelled note is asked for.
    outcome = transposeTidyPitch(writable, pitch, PitchMove{key_}, sinks, nullptr);
  } else {
    RespelledPitch note;
    outcome =
        transposeTidyPitch(writable, pitch, PitchMove{key_, &full_->noteInterval()}, sinks, &note);
    // This path has no table entry, so the respelled note itself is reported in place of the two
    // spellings and the interval.
    if (outcome == TidyOutcome::kWritten) full_->notePitched(note);
  }
  if (outcome == TidyOutcome::kWritten) end = pitch.end;
  return outcome;
}

}  // namespace notavo
