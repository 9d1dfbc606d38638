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
    PitchMemo memo(key);
    // Twice: remembered the first time, found the second.
    for (int round = 0; round < 2; ++round) {
      for (const std::string_view step : steps) {
        for (const std::string_view alter : alters) {
          for (const std::string_view octave : octaves) {
            const bool hasAlter = !alter.empty();
            const WrittenPitch written{step, alter, hasAlter, octave};
            RespelledPitch note;
            const bool movable = !respell(written, key, note);
            const bool kept = alter.size() <= 2 && alter != "+1" && alter != "3" &&
                              octave.size() == 1 && step[0] >= 'A' && step[0] <= 'G';
            const MovedPitch* moved = findWritten(memo, step, alter, hasAlter, octave);
            const std::string what = std::string(step) + "/" + std::string(alter) + "/" +
                                     std::string(octave) + " by " + std::to_string(key);
            ASSERT_EQ(moved != nullptr, movable && kept) << what;
            if (!moved) continue;
            OutputBuffer trace;
            appendTraceLine(note, trace);
            EXPECT_EQ(moved->trace, trace.view()) << what;
            EXPECT_EQ(moved->letter, note.newName.letter()) << what;
            EXPECT_EQ(moved->digit, '0' + note.newOctave) << what;
            EXPECT_EQ(moved->sharp ? "1" : "", note.newAlter) << what;
            EXPECT_EQ(moved->pitchNumber, note.pitchNumber) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace notavo
