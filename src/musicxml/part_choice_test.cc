// Some parts only: the named parts move, every byte of the others stays.
#include "musicxml/part_choice.h"

#include <gtest/gtest.h>

#include "support/score_fixtures.h"

namespace notavo {
namespace {

const std::string kList =
    "<part-list><score-part id=\"P1\"><part-name>Flute</part-name>"
    "<part-abbreviation>Fl.</part-abbreviation></score-part>"
    "<score-part id=\"P2\"><part-name>Clarinet in B&#x266D;</part-name>"
    "<part-abbreviation>Cl.</part-abbreviation></score-part></part-list>\n";

TranspositionRequest onlyParts(TranspositionRequest request, std::vector<std::string> parts) {
  request.parts = std::move(parts);
  return request;
}
TranspositionRequest plain(std::int64_t key) {
  TranspositionRequest request;
  request.key = key;
  return request;
}

TEST(PartChoice, APartIsNamedByItsIdOrItsNameOrAbbreviationInAnyCase) {
  EXPECT_TRUE(partMoves({"P2"}, " id=\"P2\">"));
  EXPECT_FALSE(partMoves({"P2"}, " id=\"P1\">"));
  EXPECT_FALSE(partMoves({"P2"}, ">"));  // no id: it stays
  const std::string score = kList + part(note("C", "", 4), "P1") + part(note("C", "", 4), "P2");
  const std::string flute = part(note("D", "", 4), "P1") + part(note("C", "", 4), "P2");
  const std::string clarinet = part(note("C", "", 4), "P1") + part(note("D", "", 4), "P2");
  for (const auto& [names, moved] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"P1"}, flute},
           {{"flute"}, flute},
           {{"FL."}, flute},
           {{"Clarinet in B\u266D"}, clarinet},  // a character reference, read
           {{"cl.", "Fl."}, part(note("D", "", 4), "P1") + part(note("D", "", 4), "P2")},
       }) {
    const Transposed t = transpose(score, onlyParts(plain(2), names));
    EXPECT_EQ(t.out, kList + moved) << names.front();
    // A trace line for each moved note, and none for the others.
    const auto count = [](const std::string& text, const std::string& what) {
      std::size_t n = 0;
      for (std::size_t at = text.find(what); at != std::string::npos;
           at = text.find(what, at + 1)) {
        ++n;
      }
      return n;
    };
    EXPECT_EQ(count(t.console, " - 4 D"), count(moved, "<step>D"));
  }
  std::vector<std::string> unmatched;
  ScoreKeys keys;
  keys.listed = {{"P1", "Flute", "Fl."}, {"P2", "Clarinet", "Cl."}};
  EXPECT_EQ(partsNamed({"Oboe", "P2", "p2"}, keys.listed, unmatched),
            std::vector<std::string>{"P2"});
  EXPECT_EQ(unmatched, (std::vector<std::string>{"Oboe", "p2"}));  // an id is matched whole
}

TEST(PartChoice, TheOtherPartsStayInEveryMode) {
  // A musician's transposition of the clarinet only: its key comes from it
  // (G by +2 is A), the flute's key, notes and accidentals stay.
  const std::string flute = part(keyOf(-1) + note("B", "-1", 4, "<accidental>flat</accidental>") +
                                     "<harmony><root><root-step>F</root-step></root></harmony>",
                                 "P1");
  const std::string score = kList + flute + part(keyOf(1) + note("F", "1", 4), "P2");
  EXPECT_EQ(outputOf(score, onlyParts(full(2), {"Cl."})),
            kList + flute + part(keyOf(3) + note("G", "1", 4), "P2"));
  // The plain mode alike, and a score written measure by measure.
  const std::string timewise = kList + "<measure number=\"1\"><part id=\"P1\">" + note("E", "", 4) +
                               "</part><part id=\"P2\">" + note("E", "", 4) + "</part></measure>\n";
  EXPECT_EQ(transpose(timewise, onlyParts(plain(1), {"P2"})).out,
            kList + "<measure number=\"1\"><part id=\"P1\">" + note("E", "", 4) +
                "</part><part id=\"P2\">" + note("F", "", 4) + "</part></measure>\n");
  EXPECT_EQ(outputOf(timewise, onlyParts(full(1), {"P1"})),
            kList + "<measure number=\"1\"><part id=\"P1\">" + note("F", "", 4) +
                "</part><part id=\"P2\">" + note("E", "", 4) + "</part></measure>\n");
}

}  // namespace
}  // namespace notavo
