#include "music/diatonic.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(Diatonic, AKeyGivesEachLetterItsAlter) {
  // C D E F G A B
  EXPECT_EQ(keyAltersOf(0), (KeyAlters{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(keyAltersOf(1), (KeyAlters{0, 0, 0, 1, 0, 0, 0}));          // G: F sharp
  EXPECT_EQ(keyAltersOf(-2), (KeyAlters{0, 0, -1, 0, 0, 0, -1}));       // B flat: B, E
  EXPECT_EQ(keyAltersOf(7), (KeyAlters{1, 1, 1, 1, 1, 1, 1}));          // C sharp
  EXPECT_EQ(keyAltersOf(-7), (KeyAlters{-1, -1, -1, -1, -1, -1, -1}));  // C flat
  EXPECT_EQ(keyAltersOf(8), (KeyAlters{1, 1, 1, 2, 1, 1, 1}));          // G sharp: F double sharp
}

TEST(Diatonic, EachLetterMovesToItsPlaceInTheKey) {
  struct Case {
    std::int64_t steps;
    KeyAlters alters;
    int letter;
    SpelledInterval interval;
  };
  for (const Case& c : {
           Case{2, keyAltersOf(0), 0, {2, 4}},      // C to E: a major third in C
           Case{2, keyAltersOf(0), 1, {2, 3}},      // D to F: a minor third
           Case{2, keyAltersOf(1), 1, {2, 4}},      // D to F sharp in G
           Case{-1, keyAltersOf(-3), 0, {-1, -2}},  // C to B flat in E flat
           Case{7, keyAltersOf(4), 3, {7, 12}},     // an octave, whatever the key
           Case{-9, keyAltersOf(0), 0, {-9, -15}},  // C down a tenth to A
           // A key of its own: B flat and F sharp. E to G, and F sharp's place
           // from D.
           Case{2, KeyAlters{0, 0, 0, 1, 0, 0, -1}, 2, {2, 3}},
           Case{2, KeyAlters{0, 0, 0, 1, 0, 0, -1}, 1, {2, 4}},
       }) {
    const LetterIntervals intervals = withinKey(c.steps, c.alters);
    EXPECT_TRUE(intervals.keysStay);
    EXPECT_EQ(intervals.of(c.letter), c.interval) << c.steps << " from letter " << c.letter;
  }
}

}  // namespace
}  // namespace notavo
