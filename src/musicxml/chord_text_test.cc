#include "musicxml/chord_text.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(ChordText, RenamesInTheStyleItWasWrittenIn) {
  struct Case {
    std::string_view written;
    ChordStep from, to;
    std::optional<std::string> renamed;
  };
  const Case cases[] = {
      {"Db", {1, -1}, {2, -1}, "Eb"},
      {"C#m7", {0, 1}, {1, 0}, "Dm7"},
      {"A\u266Dm", {5, -1}, {4, 0}, "Gm"},  // what follows the name stays
      {"G\u266D", {4, -1}, {5, -2}, "A\u266D\u266D"},
      {"G&#x266D;", {4, -1}, {5, -1}, "A&#x266D;"},
      {"E&#9837;7", {2, -1}, {3, 1}, "F&#9839;7"},
      {"F\U0001D12A", {3, 2}, {4, 2}, "G\U0001D12A"},
      {"B\U0001D12B", {6, -2}, {0, -2}, "C\U0001D12B"},
      {"Fx", {3, 2}, {4, 2}, "Gx"},
      {"bb", {6, -1}, {0, -1}, "cb"},  // lower case stays lower case
      {"C/E", {0, 0}, {1, 0}, "D/E"},
      {"B-flat", {6, -1}, {0, 0}, "C"},
      {"B-flat", {6, -1}, {1, -1}, "D-flat"},
      {"F sharp m", {3, 1}, {4, 1}, "G sharp m"},
      // German: H is B, B is B flat, and -is, -es, -s.
      {"H", {6, 0}, {0, 1}, "Cis"},
      {"B", {6, -1}, {0, 0}, "C"},
      {"B", {6, 0}, {0, 0}, "C"},  // over a B natural it is English
      {"Fis", {3, 1}, {4, 1}, "Gis"},
      {"fis", {3, 1}, {4, 1}, "gis"},
      {"Es", {2, -1}, {5, -1}, "As"},
      {"As", {5, -1}, {6, -1}, "B"},
      {"Es", {2, -1}, {3, 0}, "F"},
      {"Ases", {5, -2}, {2, -2}, "Eses"},
      // Nothing that reads as the step.
      {"N.C.", {0, 0}, {1, 0}, std::nullopt},
      {"D", {0, 0}, {1, 0}, std::nullopt},
      {"?", {0, 0}, {1, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renamedAsWritten(c.written, c.from, c.to), c.renamed) << c.written;
  }
}

}  // namespace
}  // namespace notavo
