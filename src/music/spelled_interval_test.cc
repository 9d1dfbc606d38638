#include "music/spelled_interval.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

// A pitch from its name: letter, octave and alter.
SpelledPitch pitchOf(char letter, int octave, std::string_view alter = "0") {
  return SpelledPitch{7 * octave + *letterOf(letter), *parseDecimalAlter(alter)};
}

std::string nameOf(const SpelledPitch& pitch) {
  return std::string(1, pitch.letterName()) + std::to_string(pitch.octave()) + "/" +
         pitch.alter.text();
}

TEST(SpelledIntervalTest, MovesSpellings) {
  struct Case {
    SpelledPitch from;
    SpelledInterval by;
    std::string expected;
  };
  for (const Case& c : {
           Case{pitchOf('E', 4, "-1"), {1, 1}, "F4/-1"},      // E flat by a minor second
           Case{pitchOf('E', 4, "-1"), {0, 1}, "E4/"},        // by an augmented unison
           Case{pitchOf('B', 3), {1, 1}, "C4/"},              // the octave follows the letter
           Case{pitchOf('F', 4, "2"), {0, 1}, "G4/1"},        // F double sharp up: G sharp
           Case{pitchOf('F', 4, "3"), {0, 0}, "G4/1"},        // a triple sharp: the next letter
           Case{pitchOf('C', 4, "-2"), {-1, -2}, "A3/-1"},    // B triple flat: A flat
           Case{pitchOf('G', 4, "0.5"), {1, 2}, "A4/0.5"},    // a quarter tone kept
           Case{pitchOf('D', 4, "-0.5"), {1, 1}, "E4/-1.5"},  // and its sign
           Case{pitchOf('C', 4), {7, 12}, "C5/"},
       }) {
    EXPECT_EQ(nameOf(movePitch(c.from, c.by)), c.expected) << nameOf(c.from);
  }
}

TEST(SpelledIntervalTest, FlipsAKeyOfSevenOrMoreToItsTwin) {
  const SpelledInterval up{1, 2};          // a major second
  const MovedKey cSharp = moveKey(5, up);  // B to C sharp: D flat instead
  EXPECT_EQ(cSharp.fifths, -5);
  EXPECT_EQ(cSharp.interval.steps, 2);
  EXPECT_EQ(moveKey(5, up, 7).fifths, 7);  // but as asked for it stays
  const MovedKey gSharp = moveKey(6, up);  // F sharp to G sharp: A flat instead
  EXPECT_EQ(gSharp.fifths, -4);
  EXPECT_EQ(gSharp.interval.steps, 2);
  const MovedKey down = moveKey(-6, SpelledInterval{-1, -2});  // G flat to F flat: E
  EXPECT_EQ(down.fifths, 4);
  EXPECT_EQ(down.interval.steps, -2);
}

TEST(SpelledIntervalTest, ReadsIntervalsByName) {
  struct Case {
    std::string_view name;
    std::optional<SpelledInterval> interval;  // steps, semitones
  };
  const Case cases[] = {
      {"P1", SpelledInterval{0, 0}},
      {"A1", SpelledInterval{0, 1}},
      {"m2", SpelledInterval{1, 1}},
      {"M2", SpelledInterval{1, 2}},
      {"A2", SpelledInterval{1, 3}},
      {"d3", SpelledInterval{2, 2}},
      {"M3", SpelledInterval{2, 4}},
      {"d4", SpelledInterval{3, 4}},
      {"P4", SpelledInterval{3, 5}},
      {"A4", SpelledInterval{3, 6}},
      {"d5", SpelledInterval{4, 6}},
      {"-P5", SpelledInterval{-4, -7}},
      {"+m6", SpelledInterval{5, 8}},
      {"M7", SpelledInterval{6, 11}},
      {"P8", SpelledInterval{7, 12}},
      {"m10", SpelledInterval{9, 15}},
      {"AA4", SpelledInterval{3, 7}},
      {"dd7", SpelledInterval{6, 8}},
      {"P15", SpelledInterval{14, 24}},
      // Names that do not exist, and what is no name.
      {"P3", std::nullopt},
      {"M5", std::nullopt},
      {"m4", std::nullopt},
      {"d1", std::nullopt},
      {"M0", std::nullopt},
      {"3", std::nullopt},
      {"M", std::nullopt},
      {"Mm3", std::nullopt},
      {"M+3", std::nullopt},
      {"m3.5", std::nullopt},
      {"", std::nullopt},
      {"--M3", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SpelledInterval> read = parseIntervalName(c.name);
    ASSERT_EQ(read.has_value(), c.interval.has_value()) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->steps, c.interval->steps) << c.name;
    EXPECT_EQ(read->semitones, c.interval->semitones) << c.name;
  }
}

TEST(SpelledIntervalTest, FindsTheIntervalBetweenTonics) {
  struct Case {
    std::string_view to;
    std::int64_t fromFifths;
    std::int64_t steps, semitones;
  };
  for (const Case& c : {
           Case{"C#", 0, 0, 1}, Case{"Db", 0, 1, 1}, Case{"F#", 0, 3, 6},  // a tritone goes up
           Case{"Gb", 0, 4, 6}, Case{"B", 0, -1, -1}, Case{"e\u266D", 0, 2, 3},
           Case{"D", 3, 3, 5},  // A to D: a fourth up
       }) {
    const std::optional<Tonic> tonic = parseTonic(c.to);
    ASSERT_TRUE(tonic) << c.to;
    const SpelledInterval interval = intervalBetweenTonics(c.fromFifths, *tonic);
    EXPECT_EQ(interval.steps, c.steps) << c.to;
    EXPECT_EQ(interval.semitones, c.semitones) << c.to;
  }
  EXPECT_EQ(tonicOfKey(0, "minor"), 3);  // A
  EXPECT_EQ(tonicOfKey(0, "Minor"), 3);  // modes are named in any case
  EXPECT_EQ(tonicOfKey(1, "DORIAN"), 3);
  EXPECT_EQ(tonicOfKey(-3, "major"), -3);
  for (std::string_view wrong : {"", "H", "C+", "Cbbb", "C#x", "1"}) {
    EXPECT_FALSE(parseTonic(wrong)) << wrong;
  }
}

TEST(SpelledIntervalTest, NamesTheSignOfAnAlter) {
  struct Case {
    std::string_view alter, text;
  };
  for (const Case& c :
       {Case{"-2", "flat-flat"}, Case{"-1.5", "three-quarters-flat"}, Case{"-1", "flat"},
        Case{"-0.5", "quarter-flat"}, Case{"0", "natural"}, Case{"0.50", "quarter-sharp"},
        Case{"1", "sharp"}, Case{"1.5", "three-quarters-sharp"}, Case{"2", "double-sharp"}}) {
    EXPECT_EQ(accidentalTextOf(*parseDecimalAlter(c.alter)), c.text) << c.alter;
    EXPECT_EQ(alterOfAccidentalText(c.text)->text(), parseDecimalAlter(c.alter)->text());
  }
  EXPECT_FALSE(accidentalTextOf(*parseDecimalAlter("0.25")));
  // A whole alter written with a fraction, and one no sign is written for.
  EXPECT_EQ(accidentalTextOf(*parseDecimalAlter("-1.0")), "flat");
  EXPECT_FALSE(accidentalTextOf(*parseDecimalAlter("3")));
  EXPECT_FALSE(accidentalTextOf(*parseDecimalAlter("-3")));
  EXPECT_EQ(alterOfAccidentalText("sharp-sharp")->text(), "2");
  EXPECT_EQ(alterOfAccidentalText("natural-flat")->text(), "-1");
  EXPECT_FALSE(followsAlter("slash-flat"));
}

TEST(SpelledIntervalTest, ReadsAndWritesDecimalAlters) {
  for (std::string_view text : {"-1", "1", "0.5", "-0.5", "-1.25"}) {
    EXPECT_EQ(parseDecimalAlter(text)->text(), text);
  }
  EXPECT_EQ(parseDecimalAlter("+1")->text(), "1");
  EXPECT_EQ(parseDecimalAlter("1.50")->text(), "1.5");
  EXPECT_EQ(parseDecimalAlter("0")->text(), "");
  EXPECT_EQ(parseDecimalAlter("-0.5")->plus(1).text(), "0.5");
  for (std::string_view wrong : {"", "-", ".", "1x", "1001", "0.1234567890123456"}) {
    EXPECT_FALSE(parseDecimalAlter(wrong)) << wrong;
  }
}

}  // namespace
}  // namespace notavo
