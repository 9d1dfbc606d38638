/*
 * Checks the instrument table as data and the lookup and transposition built on it. Two tests walk
 * through every row, so a new row is covered without a change here, but it also needs its line in
 * the musicians' guide. The other two use chosen names and ranges, with the expected values
 * written out by hand.
 */
#include "music/instruments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace notavo {
namespace {

// Plain ASCII signs, so that a range prints in the form the table itself uses, such as "Bb3-F6".
const SignTexts kSigns{"#", "b"};

std::string rangeName(const PitchRange& range) {
  return pitchName(range.lowest, kSigns) + "-" + pitchName(range.highest, kSigns);
}

TEST(Instruments, EveryRowIsWellFormedAndNamedOnce) {
  std::set<std::string> ids;
  for (const Instrument& instrument : instruments()) {
    EXPECT_TRUE(ids.insert(std::string(instrument.id)).second) << instrument.id;
    // writtenRange() relies on this: a text that did not parse would there turn into a default
    // range.
    EXPECT_TRUE(parsePitchRange(instrument.written)) << instrument.id;
    EXPECT_GE(instrument.midiProgram, 1) << instrument.id;
    EXPECT_LE(instrument.midiProgram, 128) << instrument.id;
    // Comparing addresses shows more than that the name is found: the search stops at its first
    // match, so no earlier row may answer to this id or, below, this name.
    EXPECT_EQ(instrumentNamed(instrument.id), &instrument) << instrument.id;
    EXPECT_EQ(instrumentNamed(instrument.name), &instrument) << instrument.id;
  }
}

TEST(Instruments, TheMusiciansGuideListsEveryRow) {
  std::ifstream file(std::string(NOTAVO_SOURCE_DIR) + "/doc/musicians.md");
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string guide((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(guide.empty());
  for (const Instrument& instrument : instruments()) {
    // The closing backtick is part of the search, so "clarinet" does not stop at the row of
    // "clarinet-a".
    const std::string row = "| `" + std::string(instrument.id) + "` | ";
    const std::size_t at = guide.find(row);
    // This has to end the test on a missing row, since substr throws when it is given npos as its
    // start.
    ASSERT_NE(at, std::string::npos) << instrument.id;
    // Its ranges as the table gives them.
    const std::string line = guide.substr(at, guide.find('\n', at) - at);
    const SignTexts signs{"\u266F", "\u266D"};
    const auto span = [&](const PitchRange& range) {
      return pitchName(range.lowest, signs) + "\u2013" + pitchName(range.highest, signs);
    };
    EXPECT_NE(line.find(span(instrument.writtenRange())), std::string::npos) << line;
    EXPECT_NE(line.find(span(instrument.soundingRange())), std::string::npos) << line;
  }
}

TEST(Instruments, AreFoundByTheNamesMusiciansUse) {
  struct Case {
    const char* typed;
    const char* id;
  };
  for (const Case& c : {Case{"clarinet", "clarinet"}, Case{"Clarinet in B\u266D", "clarinet"},
                        Case{"Bb clarinet", "clarinet"}, Case{"clarinet in b-flat", "clarinet"},
                        Case{"horn in F", "horn"}, Case{"French Horn", "horn"},
                        Case{"alto_sax", "alto-sax"}, Case{"Alto Saxophone", "alto-sax"},
                        Case{"double bass", "double-bass"}, Case{"BASS", "bass"}}) {
    const Instrument* found = instrumentNamed(c.typed);
    ASSERT_NE(found, nullptr) << c.typed;
    EXPECT_EQ(found->id, c.id) << c.typed;
  }
  EXPECT_EQ(instrumentNamed("kazoo"), nullptr);
  EXPECT_EQ(instrumentNamed(""), nullptr);
}

TEST(Instruments, SoundWhereTheirTranspositionPutsThem) {
  struct Case {
    const char* id;
    const char* sounding;
  };
  for (const Case& c :
       {Case{"flute", "C4-C7"}, Case{"clarinet", "D3-Bb6"}, Case{"alto-sax", "Db3-Ab5"},
        Case{"tenor-sax", "Ab2-Eb5"}, Case{"horn", "B1-F5"}, Case{"tenor", "C3-A4"},
        Case{"piccolo", "D5-C8"}, Case{"double-bass", "E1-G4"}, Case{"bass-clarinet", "D2-F5"}}) {
    // The bass clarinet's -1 and -2 with an octave down make -8 letters and -14 semitones: E3-G6
    // sounds D2-F5.
    EXPECT_EQ(rangeName(instrumentNamed(c.id)->soundingRange()), c.sounding) << c.id;
  }
}

}  // namespace
}  // namespace notavo
