/*
 * Compares the whole report text, written to a fresh buffer each time, for given range ends.
 */
#include "musicxml/trace.h"

#include <gtest/gtest.h>

#include "musicxml/pitch_handler.h"

namespace notavo {
namespace {

std::string report(int low, int high) {
  OutputBuffer console;
  printRangeReport(low, high, console);
  return std::string(console.view());
}

TEST(Trace, NamesBothEndsWithOctaveAndNumber) {
  EXPECT_EQ(report(43, 64), "--- RANGE ---\n3 G  43 - 5 E  64\n");
  EXPECT_EQ(report(61, 61), "--- RANGE ---\n5 C+ 61 - 5 C+ 61\n");
}

TEST(Trace, AScoreWithoutNotesShowsTheStartValues) {
  EXPECT_EQ(report(kLowestPitchStart, kHighestPitchStart), "--- RANGE ---\n8 C  96 - 0 C  0\n");
  // A lone note at 98 is not below the start value 96, so the low end stays there.
  EXPECT_EQ(report(kLowestPitchStart, 98), "--- RANGE ---\n8 C  96 - 8 D  98\n");
}

TEST(Trace, ANoteBelowOctaveZeroCountsDownward) {
  // Floor division by 12 puts -1 in octave -1; truncation would give 0.
  EXPECT_EQ(report(-1, 0), "--- RANGE ---\n-1 B  -1 - 0 C  0\n");  // C-flat in octave 0
}

}  // namespace
}  // namespace notavo
