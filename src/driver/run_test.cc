/*
 * Runs a table of score names and semitone amounts through the base name cut and the output name
 * built on it.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(Run, NamesTheOutputBesideTheInputWithTheAmount) {
  struct Case {
    std::string_view input;
    std::int64_t key;
    std::string_view base, output;
  };
  // Nine bytes, the length of ".musicxml", come off each input: the 13 of "12345678x.xml" leave
  // "1234".
  const Case cases[] = {
      {"song.musicxml", 3, "song", "song(3).musicxml"},
      {"song.musicxml", -2, "song", "song(-2).musicxml"},
      {"scores/song.musicxml", 3, "scores/song", "scores/song(3).musicxml"},
      {".musicxml", 3, "", "(3).musicxml"},
      {"12345678x.xml", 3, "1234", "1234(3).musicxml"},  // the cut counts bytes only
      {"song.xml.musicxml", 3, "song.xml", "song.xml(3).musicxml"},
      {"song.musicxml", 24, "song", "song(24).musicxml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(baseNameOf(c.input), c.base) << c.input;
    // Built from the computed base, so a wrong cut fails here too.
    EXPECT_EQ(outputNameOf(baseNameOf(c.input), c.key), c.output) << c.input;
  }
}

}  // namespace
}  // namespace notavo
