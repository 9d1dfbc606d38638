#include "musicxml/score_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace notavo {
namespace {

// The first keys found in `score` fed in the pieces that `cuts` make, all of
// them, written "part fifths mode sounding;".
std::string keysIn(std::string_view score, const std::vector<std::size_t>& cuts) {
  ScoreKeysFinder finder([](const ScoreKeys&) { return false; });
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    finder.feed(score.substr(from, cut - from));
    from = cut;
  }
  finder.feed(score.substr(from));
  std::string found;
  for (const PartKey& key : finder.keys().parts) {
    found += key.part + " " + std::to_string(key.fifths) + " " + key.mode + " " +
             std::to_string(key.sounding) + ";";
  }
  return found;
}

TEST(ScoreKeys, FindsEachPartsFirstKeyWhereverItStandsHoweverTheScoreIsCut) {
  const std::string note = "<note><pitch><step>C</step><octave>4</octave></pitch></note>";
  struct Case {
    std::string score;
    std::string keys;
  };
  const Case cases[] = {
      {"<part id=\"P1\"><measure><attributes><key><fifths>-3</fifths><mode>minor</mode></key>"
       "</attributes></measure></part>",
       "P1 -3 minor -3;"},
      // After a note and a backup; only the first of a part counts.
      {"<part id=\"P1\"><measure>" + note +
           "<backup><duration>4</duration></backup>"
           "<attributes>\n  <key print-object=\"no\">\n    <fifths> 2 </fifths>\n  </key>\n"
           "</attributes><attributes><key><fifths>4</fifths></key></attributes></measure></part>",
       "P1 2  2;"},
      // A B flat clarinet: its transpose, after its key in the same element or
      // before it, moves it to sounding pitch.
      {"<part id=\"Cl\"><measure><attributes><key><fifths>2</fifths></key><transpose>"
       "<diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes></measure>"
       "</part><part id=\"Pn\"><measure><attributes><key><fifths>0</fifths></key></attributes>"
       "</measure></part>",
       "Cl 2  0;Pn 0  0;"},
      {"<part id=\"Hn\"><measure><attributes><transpose><diatonic>-4</diatonic><chromatic>-7"
       "</chromatic></transpose></attributes><attributes><key><fifths>1</fifths></key>"
       "</attributes></measure></part>",
       "Hn 1  0;"},
      // Written measure by measure, a part at a time in each.
      {"<measure><part id=\"A\">" + note +
           "</part><part id=\"B\"><attributes><key><fifths>-1"
           "</fifths></key></attributes></part></measure><measure><part id=\"A\"><attributes>"
           "<key><fifths>3</fifths></key></attributes></part></measure>",
       "B -1  -1;A 3  3;"},
      // One in a comment is no key; a key without fifths none to count.
      {"<part id=\"P1\"><!-- <attributes><key><fifths>3</fifths></key></attributes> -->"
       "<attributes><key><key-step>B</key-step><key-alter>-1</key-alter></key></attributes>"
       "<attributes><key><fifths>-2</fifths></key></attributes></part>",
       "P1 -2  -2;"},
      {"<part id=\"P1\">" + note + "</part>", ""},
      // Inside a part only <attributes> and the next <part> are looked at:
      // tags whose names only start so are passed.
      {"<part id=\"P1\"><measure>" + note +
           "<partx/><attributesx><key><fifths>5</fifths></key></attributesx><attributes>"
           "<key><fifths>-4</fifths></key></attributes></measure></part><part\nid=\"P2\">" +
           note + "<attributes\n><key><fifths>1</fifths></key></attributes></part>",
       "P1 -4  -4;P2 1  1;"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.score.substr(0, 60);
    EXPECT_EQ(keysIn(c.score, {}), c.keys) << shown;
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.score.size(); ++cut) {
      EXPECT_EQ(keysIn(c.score, {cut}), c.keys) << shown << " cut at " << cut;
      everyByte.push_back(cut);
    }
    EXPECT_EQ(keysIn(c.score, everyByte), c.keys) << shown << " a byte at a time";
  }
}

TEST(ScoreKeys, StopsOnceItHasEnough) {
  ScoreKeysFinder finder([](const ScoreKeys& found) { return !found.parts.empty(); });
  EXPECT_FALSE(finder.feed("<part id=\"P1\"><attributes><key><fifths>1</fifths>"));
  EXPECT_TRUE(finder.feed("</key></attributes><attributes><key><fifths>5</fifths></key>"));
  EXPECT_EQ(finder.keys().parts.size(), 1u);
}

}  // namespace
}  // namespace notavo
