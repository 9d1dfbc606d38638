/*
 * Checks how score names are split, how output names are built, and how an output's name leads
 * back to its source. Each test walks a table and prints the name at hand when a check fails.
 */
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
  // Only the last extension is cut, so "song.xml.musicxml" keeps "song.xml" as its base, and
  // ".musicxml" alone is a score with an empty base. Capitals in the extension come back
  // unchanged.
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
    // ASSERT rather than EXPECT: it leaves the test before an empty optional is dereferenced
    // below.
    ASSERT_TRUE(name) << c.input;
    EXPECT_EQ(name->base, c.base) << c.input;
    EXPECT_EQ(outputNameOf(*name, c.key), c.output) << c.input;
  }
}

TEST(ScoreName, RefusesOtherNames) {
  // Only the very end of the name counts, dot included: "xml" lacks the dot, and the slash in
  // "a.mxl/" comes after the extension.
  for (const std::string_view name :
       {"", "song", "song.txt", "song.musicxml.bak", "xml", "a.mxl/"}) {
    EXPECT_FALSE(splitScoreName(name)) << name;
  }
  EXPECT_EQ(shownName(""), "''");
}

TEST(ScoreName, AnOutputIsToldByTheMarksNotavoWrites) {
  // Only the item before the first comma is judged, so "concert,2,Cl." passes by "concert". A zero
  // passes only as a bare "0", without sign, interval letter or "diatonic".
  const std::pair<std::string_view, bool> cases[] = {
      {"Ave(5).xml", true},
      {"Ave(-2).xml", true},
      {"Ave(0).xml", true},
      {"Ave(M3).xml", true},
      {"Ave(-P5).xml", true},
      {"Ave(AA4).xml", true},
      {"Ave(diatonic2).xml", true},
      {"Ave(diatonic-3).xml", true},
      {"Ave(concert).xml", true},
      {"Ave(concert,2,Cl.).xml", true},
      {"Ave(3,P2).xml", true},
      // Never written: a plus sign, a leading zero, a zero interval or step.
      {"Ave(+3).xml", false},
      {"Ave(03).xml", false},
      {"Ave(-0).xml", false},
      {"Ave(M0).xml", false},
      {"Ave(diatonic0).xml", false},
      {"Ave(diatonicM3).xml", false},
      {"Ave(Live).xml", false},
      {"Ave().xml", false},
  };
  for (const auto& [name, output] : cases) {
    // The split is dereferenced unchecked, so each name in the table must end in a score
    // extension.
    const std::optional<std::string> source = sourceOfOutputName(*splitScoreName(name));
    EXPECT_EQ(source.has_value(), output) << name;
    if (source) {
      EXPECT_EQ(*source, "Ave.xml") << name;
    }
  }
}

}  // namespace
}  // namespace notavo
