#include "music/instruments.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace notavo {
namespace {

const SignTexts kSigns{"#", "b"};

std::string rangeName(const PitchRange& range) {
  return pitchName(range.lowest, kSigns) + "-" + pitchName(range.highest, kSigns);
}

TEST(Instruments, EveryRowIsWellFormedAndNamedOnce) {
  std::set<std::string> ids;
  for (const Instrument& instrument : instruments()) {
    EXPECT_TRUE(ids.insert(std::string(instrument.id)).second) << instrument.id;
    EXPECT_TRUE(parsePitchRange(instrument.written)) << instrument.id;
    EXPECT_GE(instrument.midiProgram, 1) << instrument.id;
    EXPECT_LE(instrument.midiProgram, 128) << instrument.id;
    EXPECT_EQ(instrumentNamed(instrument.id), &instrument) << instrument.id;
    EXPECT_EQ(instrumentNamed(instrument.name), &instrument) << instrument.id;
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
    EXPECT_EQ(rangeName(instrumentNamed(c.id)->soundingRange()), c.sounding) << c.id;
  }
}

}  // namespace
}  // namespace notavo
