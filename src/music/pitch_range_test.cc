#include "music/pitch_range.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

const SignTexts kSigns{"#", "b"};

std::string named(const std::optional<SpelledPitch>& pitch) {
  return pitch ? pitchName(*pitch, kSigns) : "none";
}

TEST(PitchRange, ReadsPitchesAndRangesAsTyped) {
  EXPECT_EQ(named(parsePitchName("A3")), "A3");
  EXPECT_EQ(named(parsePitchName("bb2")), "Bb2");
  EXPECT_EQ(named(parsePitchName("F\u266F5")), "F#5");
  EXPECT_EQ(semitonesOf(*parsePitchName("C4")), 60);
  EXPECT_EQ(semitonesOf(*parsePitchName("Cb4")), 59);
  for (const char* bad : {"", "H3", "A", "A10", "A#", "A-1", "Abbb3"}) {
    EXPECT_FALSE(parsePitchName(bad)) << bad;
  }
  const std::optional<PitchRange> range = parsePitchRange("Bb2-F4");
  ASSERT_TRUE(range);
  EXPECT_EQ(named(range->lowest) + " " + named(range->highest), "Bb2 F4");
  EXPECT_TRUE(parsePitchRange("A3\u2013E5"));
  for (const char* bad : {"E5-A3", "A3", "A3-", "-E5", "A3-E5-G5", "alto"}) {
    EXPECT_FALSE(parsePitchRange(bad)) << bad;
  }
}

TEST(PitchRange, NamesKeys) {
  EXPECT_EQ(keyName(-3, "", kSigns), "Eb major");
  EXPECT_EQ(keyName(5, "major", kSigns), "B major");
  EXPECT_EQ(keyName(3, "minor", kSigns), "F# minor");
  EXPECT_EQ(keyName(0, "Dorian", kSigns), "D dorian");
  EXPECT_EQ(keyName(-7, "", {"\u266F", "\u266D"}), "C\u266D major");
}

TEST(PitchRange, WritesAnInstrumentsSignsAsAsked) {
  EXPECT_EQ(withSigns("Clarinet in B\u266D", kSigns), "Clarinet in Bb");
  EXPECT_EQ(withSigns("Horn in F\u266F, E\u266D", SignTexts{"&#x266F;", "&#x266D;"}),
            "Horn in F&#x266F;, E&#x266D;");
  EXPECT_EQ(withSigns("Flute", kSigns), "Flute");
}

TEST(PitchRange, ChoosesTheAmountNearestTheRangesMiddle) {
  // A range and a melody's lowest and highest; the key after each amount
  // is C major moved, as -full moves it (the fewer signs the simpler).
  const auto fromC = [](int amount) -> std::int64_t {
    const std::int64_t fifths = ((7 * amount) % 12 + 12) % 12;
    return fifths > 6 ? fifths - 12 : fifths;
  };
  struct Case {
    const char* range;
    double lo, hi;
    std::optional<int> amount;
  };
  for (const Case& c : {
           Case{"A3-E5", 62, 79, -4},  // D4–G5 down into an alto's range
           Case{"C4-A5", 50, 62, 12},  // D3–D4 up an octave
           Case{"F3-D5", 60, 72, -2},  // C4–C5: middle 66, the range's 63.5
           Case{"C4-C5", 62, 67, 2},   // D4–G4 ties at 1 and 2: D major has fewer signs than D♭
           Case{"C4-D5", 61, 73, 0},   // C♯4–C♯5 in the middle already
           Case{"F3-D5", 50, 79, std::nullopt},  // 29 semitones into 21
       }) {
    const std::optional<PitchRange> range = parsePitchRange(c.range);
    ASSERT_TRUE(range) << c.range;
    EXPECT_EQ(fitAmount(c.lo, c.hi, *range, fromC), c.amount) << c.range << " " << c.lo;
  }
}

}  // namespace
}  // namespace notavo
