// Part names are matched as a musician types them.
#include "music/part_names.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(PartNames, CaseAndBlanksDoNotMatterInAnyScript) {
  struct Case {
    std::string_view typed, name;
    bool names;
  };
  // Both names of a row go through the same folding, so they may differ in length as typed: the ß
  // of Straße becomes two letters and meets the SS of STRASSE.
  for (const Case& c : {
           Case{"klavier bässe", "Klavier Bässe", true},
           Case{"KLAVIER BÄSSE", "Klavier Bässe", true},
           Case{"Long Staff Name", "Long\n      Staff\r\n  Name ", true},
           Case{"  flute ", "Flute", true},
           Case{"ΦΛΆΟΥΤΟ", "φλάουτο", true},
           Case{"СКРИПКА", "скрипка", true},
           Case{"ＶＩＯＬＡ", "ｖｉｏｌａ", true},
           Case{"STRASSE", "Straße", true},
           Case{"ŁUK", "łuk", true},
           Case{"ピアノ", "ピアノ", true},
           Case{"Flute 2", "Flute 1", false},
           Case{"Bässe", "Basse", false},
           Case{"", "Flute", false},
       }) {
    EXPECT_EQ(namesPart(c.typed, c.name), c.names) << c.typed << " / " << c.name;
  }
  // Bytes that are not UTF-8 match only themselves.
  EXPECT_TRUE(namesPart("B\xE4sse", "b\xE4sse"));
  // The lone byte E4 folds to 0x1100E4 and the ä of valid UTF-8 to 0xE4, so the two names differ.
  EXPECT_FALSE(namesPart("B\xE4sse", "B\xC3\xA4sse"));
}

TEST(PartNames, AMessageShowsANameOnOneLine) {
  EXPECT_EQ(nameOnOneLine("Klavier\n  Bässe"), "Klavier Bässe");
  // The literal is split because B is a hex digit: unsplit, it would be read as part of the \x01
  // escape.
  EXPECT_EQ(nameOnOneLine("A\x01"
                          "B\xFF"),
            "A?B?");
  EXPECT_EQ(nameOnOneLine("\tピアノ \n"), "ピアノ");
}

}  // namespace
}  // namespace notavo
