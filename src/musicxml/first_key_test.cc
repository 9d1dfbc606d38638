#include "musicxml/first_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace notavo {
namespace {

// The key found in `score` fed in the pieces that `cuts` make.
KeySignature keyIn(std::string_view score, const std::vector<std::size_t>& cuts) {
  FirstKeyFinder finder;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (finder.feed(score.substr(from, cut - from))) return finder.key();
    from = cut;
  }
  finder.feed(score.substr(from));
  return finder.key();
}

TEST(FirstKey, FindsTheFirstKeyHoweverTheScoreIsCut) {
  struct Case {
    std::string score;
    std::int64_t fifths;
    std::string mode;
  };
  const Case cases[] = {
      {"<attributes><key><fifths>-3</fifths><mode>minor</mode></key></attributes>", -3, "minor"},
      {"<attributes>\n  <key print-object=\"no\">\n    <fifths> 2 </fifths>\n  </key>\n", 2, ""},
      // Only the first counts; tags whose names start alike are passed by.
      {"<keyboard>1</keyboard><key-step>C</key-step><key><fifths>4</fifths></key>"
       "<key><fifths>-1</fifths></key>",
       4, ""},
      // One in a comment is no key.
      {"<!-- was <key><fifths>3</fifths></key> --><key><fifths>-2</fifths></key>", -2, ""},
      {"<!--<key>--><!-- -- --><key><fifths>1</fifths></key>", 1, ""},
      // None, an empty one, one without fifths: C major.
      {"<note><pitch><step>C</step><octave>4</octave></pitch></note>", 0, ""},
      {"<key/><key><fifths>3</fifths></key>", 0, ""},
      {"<key><mode>dorian</mode></key>", 0, "dorian"},
      // One that never closes is given up after 64 KiB.
      {"<key><fifths>5</fifths>" + std::string(70000, ' '), 0, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = c.score.substr(0, 60);
    const KeySignature whole = keyIn(c.score, {});
    EXPECT_EQ(whole.fifths, c.fifths) << shown;
    EXPECT_EQ(whole.mode, c.mode) << shown;
    if (c.score.size() > 4096) continue;
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.score.size(); ++cut) {
      const KeySignature cutOnce = keyIn(c.score, {cut});
      EXPECT_EQ(cutOnce.fifths, c.fifths) << shown << " cut at " << cut;
      EXPECT_EQ(cutOnce.mode, c.mode) << shown << " cut at " << cut;
      everyByte.push_back(cut);
    }
    EXPECT_EQ(keyIn(c.score, everyByte).fifths, c.fifths) << shown << " a byte at a time";
  }
}

}  // namespace
}  // namespace notavo
