#include "cli/score_name.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(ScoreName, PutsTheAmountBeforeTheExtensionAsWritten) {
  struct Case {
    std::string_view input;
    std::int64_t key;
    std::string_view base, output;
  };
  const Case cases[] = {
      {"song.musicxml", 3, "song", "song(3).musicxml"},
      {"song.musicxml", -2, "song", "song(-2).musicxml"},
      {"Air.xml", 3, "Air", "Air(3).xml"},
      {"Song.MXL", 3, "Song", "Song(3).MXL"},
      {"scores/a.xml", 3, "scores/a", "scores/a(3).xml"},
      {"scores/Beethoven_AnDieFerneGeliebte.xml", 2, "scores/Beethoven_AnDieFerneGeliebte",
       "scores/Beethoven_AnDieFerneGeliebte(2).xml"},
      {"song.xml.musicxml", 3, "song.xml", "song.xml(3).musicxml"},
      {"Score.MusicXML", 24, "Score", "Score(24).MusicXML"},
      {".musicxml", 3, "", "(3).musicxml"},
  };
  for (const Case& c : cases) {
    const std::optional<ScoreName> name = splitScoreName(c.input);
    ASSERT_TRUE(name) << c.input;
    EXPECT_EQ(name->base, c.base) << c.input;
    EXPECT_EQ(outputNameOf(*name, c.key), c.output) << c.input;
  }
}

TEST(ScoreName, RefusesOtherNames) {
  for (const std::string_view name :
       {"", "song", "song.txt", "song.musicxml.bak", "xml", "a.mxl/"}) {
    EXPECT_FALSE(splitScoreName(name)) << name;
  }
  EXPECT_EQ(shownName(""), "''");
}

}  // namespace
}  // namespace notavo
