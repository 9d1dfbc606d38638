/*
 * Checks that the two tables of moved pitches give the same answers as the respelling functions.
 * Both tests walk a grid of steps, alters and octaves, put the same pitch to the table and to the
 * respelling, and compare trace line, letter, digit, alter and pitch number. The grids run twice,
 * so that an answer spelled on the first asking and one asked for again are held to the same
 * result. A pitch that the table does not keep or that cannot be moved must come back as null.
 */
#include "musicxml/pitch_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "music/pitch_speller.h"
#include "musicxml/trace.h"
#include "stream/output_buffer.h"

namespace notavo {
namespace {

// The pitch written with these texts, as the memo finds it.
const MovedPitch* findWritten(PitchMemo& memo, std::string_view step, std::string_view alter,
                              bool hasAlter, std::string_view octave) {
  // find() takes single characters, so a text of another length ends here: "10" and "+4" never
  // reach the table, and an empty text is not indexed.
  const std::optional<std::size_t> row = PitchMemo::alterRow(alter, hasAlter);
  if (step.size() != 1 || octave.size() != 1 || !row) return nullptr;
  return memo.find(step[0], *row, octave[0]);
}

TEST(PitchMemo, RemembersWhatRespellingGivesAndKeepsNothingElse) {
  const std::string_view steps[] = {"A", "B", "C", "D", "E", "F", "G", "H", "c"};
  // A missing alter, those kept, and some that are not.
  const std::string_view alters[] = {"", "1", "-1", "0", "2", "-2", "+1", "0.5", "3"};
  const std::string_view octaves[] = {"0", "4", "9", "10", "+4"};
  for (const std::int64_t key : {-25, -13, -1, 0, 1, 3, 11, 12, 24}) {
    // A PitchMemo moves by the one amount given at construction, so each key needs its own.
    PitchMemo memo(key);
    // Twice: remembered the first time, found the second.
    for (int round = 0; round < 2; ++round) {
      for (const std::string_view step : steps) {
        for (const std::string_view alter : alters) {
          for (const std::string_view octave : octaves) {
            // An empty text stands for a missing alter, which has a row of its own apart from a
            // written "0".
            const bool hasAlter = !alter.empty();
            const WrittenPitch written{step, alter, hasAlter, octave};
            RespelledPitch note;
            const bool movable = !respell(written, key, note);
            // Two characters at most leaves out "0.5"; "+1" and "3" are short enough but have no
            // row, so they are named. "H" and "c" fail the letter range, "10" and "+4" the
            // octave's length.
            const bool kept = alter.size() <= 2 && alter != "+1" && alter != "3" &&
                              octave.size() == 1 && step[0] >= 'A' && step[0] <= 'G';
            const MovedPitch* moved = findWritten(memo, step, alter, hasAlter, octave);
            const std::string what = std::string(step) + "/" + std::string(alter) + "/" +
                                     std::string(octave) + " by " + std::to_string(key);
            // Null is required for a pitch outside the table even where respell() can move it. The
            // assertion ends the test at the first mismatch, before a wrong pointer is used below.
            ASSERT_EQ(moved != nullptr, movable && kept) << what;
            if (!moved) continue;
            OutputBuffer trace;
            appendTraceLine(note, trace);
            EXPECT_EQ(moved->trace, trace.view()) << what;
            EXPECT_EQ(moved->letter, note.newName.letter()) << what;
            EXPECT_EQ(moved->digit, '0' + note.newOctave) << what;
            // Plain mode has to spell with sharps or no alter: any other text in newAlter fails
            // here.
            EXPECT_EQ(moved->sharp ? "1" : "", note.newAlter) << what;
            EXPECT_EQ(moved->pitchNumber, note.pitchNumber) << what;
          }
        }
      }
    }
  }
}

TEST(SpelledMemo, RemembersWhatRespellingInKeyGivesForEachLettersInterval) {
  const std::string_view steps[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  const std::string_view alters[] = {"", "1", "-1", "0", "2", "-2", "0.5"};
  const std::string_view octaves[] = {"0", "4", "9"};
  // Up a minor third; down a diminished second; a fifth down, held at the
  // bottom; and within a key: each letter by its own interval.
  LetterIntervals withinKey = LetterIntervals::all({2, 3});
  // Letters count from C, so index 3 is F and 6 is B; these two move by four semitones, the others
  // by three.
  withinKey.byLetter[3] = {2, 4};  // F up to A
  withinKey.byLetter[6] = {2, 4};  // B up to D sharp
  const LetterIntervals moves[] = {LetterIntervals::all({2, 3}), LetterIntervals::all({-1, 0}),
                                   LetterIntervals::all({-4, -7}), withinKey};
  // One memo serves all the moves, since the interval comes with each call. A slot holds the
  // result for one interval at a time: from the last move back to the first, C keeps {2, 3} and
  // can be found in memory, while F changes from {2, 4} to {2, 3} and must be spelled again.
  SpelledMemo memo;
  // Each move twice, after the others: a pitch is found anew when its
  // letter's interval has changed, and from memory when it has not.
  for (int round = 0; round < 2; ++round) {
    for (const LetterIntervals& intervals : moves) {
      for (const std::string_view step : steps) {
        for (const std::string_view alter : alters) {
          for (const std::string_view octave : octaves) {
            const bool hasAlter = !alter.empty();
            const std::string what = std::string(step) + "/" + std::string(alter) + "/" +
                                     std::string(octave) + " by " +
                                     std::to_string(intervals.of(2).semitones);
            const std::optional<std::size_t> row = PitchMemo::alterRow(alter, hasAlter);
            const std::optional<int> letter = letterOf(step[0]);
            // "0.5" has no row, so there is nothing to ask find() for.
            if (!row) continue;
            const SpelledMove* found = memo.find(step[0], *row, octave[0], intervals);
            RespelledPitch note;
            // "H" has no letter and so counts as not movable; the memo must agree, as 'H' lies one
            // past its seven steps.
            const bool movable =
                letter && !respellInKey(WrittenPitch{step, alter, hasAlter, octave},
                                        intervals.of(*letter), note);
            ASSERT_EQ(found != nullptr, movable) << what;
            if (!found) continue;
            OutputBuffer trace;
            appendTraceLine(note, trace);
            EXPECT_EQ(found->moved.trace, trace.view()) << what;
            EXPECT_EQ(found->moved.letter, note.newName.letter()) << what;
            EXPECT_EQ(found->moved.digit, '0' + note.newOctave) << what;
            // The alter's text is compared as well as the flag, since spelled intervals also give
            // flats: C up a minor third is E flat.
            EXPECT_EQ(found->moved.alter, note.newAlter) << what;
            EXPECT_EQ(found->moved.sharp, note.newAlter == "1") << what;
            EXPECT_EQ(found->moved.pitchNumber, note.pitchNumber) << what;
            // The spellings matter beyond the written bytes: PitchMover hands them to the full
            // mode after writing a pitch found here.
            EXPECT_EQ(found->written.position, note.oldSpelling.position) << what;
            EXPECT_EQ(found->spelled.position, note.newSpelling.position) << what;
            EXPECT_TRUE(found->spelled.alter.is(note.newSpelling.alter.whole())) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace notavo
