// Chord symbols in a musician's transposition: roots and basses, printed names in every style,
// diagrams.

#include "musicxml/chord_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

// The chords show the cases an alter can meet: removed, changed in place and newly added. The last
// harmony has a numeral's key instead of a root, so its fifths move by the interval of a C.
TEST(ChordHandler, ChordSymbolsMoveWithTheirPrintedNames) {
  const std::string score =
      part(keyOf(0) +
           "<harmony><root><root-step text=\"C#\">C</root-step><root-alter>1</root-alter></root>"
           "<kind>major</kind><bass><bass-step>E</bass-step><bass-alter>-1</bass-alter></bass>"
           "</harmony><harmony><root><root-step text=\"D\">D</root-step></root><kind>minor</kind>"
           "</harmony><harmony><root><root-step text=\"G\u266D\">G</root-step><root-alter>-1"
           "</root-alter></root><kind>major</kind></harmony><harmony><numeral><numeral-root>1"
           "</numeral-root><numeral-key><numeral-fifths>0</numeral-fifths><numeral-mode>major"
           "</numeral-mode></numeral-key></numeral><kind>major</kind></harmony>");
  // Up a semitone, C major lands on five flats, so each letter goes up one and the pitch one
  // semitone. C sharp becomes D and loses its alter, E flat becomes F flat, and D gains an alter
  // of -1. G flat becomes A with two flats, printed as two single signs because the old name held
  // no double glyph.
  const std::string expected = part(
      keyOf(-5) +
      "<harmony><root><root-step text=\"D\">D</root-step></root>"
      "<kind>major</kind><bass><bass-step>F</bass-step><bass-alter>-1</bass-alter></bass>"
      "</harmony><harmony><root><root-step text=\"Eb\">E</root-step><root-alter>-1</root-alter>"
      "</root><kind>minor</kind></harmony><harmony><root><root-step text=\"A\u266D\u266D\">A"
      "</root-step><root-alter>-2</root-alter></root><kind>major</kind></harmony><harmony>"
      "<numeral><numeral-root>1</numeral-root><numeral-key><numeral-fifths>-5</numeral-fifths>"
      "<numeral-mode>major</numeral-mode></numeral-key></numeral><kind>major</kind></harmony>");
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

TEST(ChordHandler, AChordSymbolMovesAlikeHoweverItIsWritten) {
  // Read going from one child that may matter to the next, or, where markup
  // or a child holding more than text stands, tag by tag: the same outcome.
  struct Case {
    // The inside of a <harmony> before and after going up a tone.
    std::string written, moved;
  };
  // In turn: a space inside an end tag, with a new alter for the bass; a '>' inside an attribute
  // value; a comment whose step must stay as it is; and an element whose name only begins like
  // "root-step". The comment makes the quick read give up, so that case goes through the walk.
  const Case cases[] = {
      {"<root><root-step>C</root-step ></root><bass><bass-step>E</bass-step></bass>",
       "<root><root-step>D</root-step ></root><bass><bass-step>F</bass-step>"
       "<bass-alter>1</bass-alter></bass>"},
      {"<root print-object=\"yes>\"><root-step>C</root-step></root><staff>1</staff>",
       "<root print-object=\"yes>\"><root-step>D</root-step></root><staff>1</staff>"},
      {"<root><!-- <root-step>C</root-step> --><root-step>F</root-step></root>",
       "<root><!-- <root-step>C</root-step> --><root-step>G</root-step></root>"},
      {"<root><root-step>B</root-step><root-alter>-1</root-alter></root><root-stepx/>",
       "<root><root-step>C</root-step></root><root-stepx/>"},
  };
  for (const Case& c : cases) {
    // The key goes from no sharps to two, and the written form is printed on a mismatch to tell
    // the cases apart.
    EXPECT_EQ(outputOf(part(keyOf(0) + "<harmony>" + c.written + "</harmony>"), full(2)),
              part(keyOf(2) + "<harmony>" + c.moved + "</harmony>"))
        << c.written;
  }
  // A step that holds a tag is no step, read either way.
  const Transposed t = transpose(
      part(keyOf(0) + "<harmony><root><root-step>C<x/></root-step></root></harmony>"), full(2));
  // The quick read stops at the inner tag and leaves the harmony to the walk, which hands over all
  // of "C<x/>" as the step. That is more than one character, so no letter is found. The assertion
  // must stop the test here, as the next line dereferences the failure.
  ASSERT_TRUE(t.failure);
  EXPECT_EQ(t.failure->reason, messages::kBadChordStep);
}

TEST(ChordHandler, AChordNameThatCannotBeReadIsDroppedWithAWarning) {
  // Three names: one that can be read beside another attribute, one that cannot, and an empty one.
  // "Do" begins with a D in both the English and the German reading, which does not agree with the
  // step C, so neither is taken.
  const std::string score =
      part(keyOf(0) +
           "<harmony><root><root-step text=\"C\" print-object=\"yes\">C</root-step>"
           "</root><kind text=\"\">major</kind></harmony><harmony><root>"
           "<root-step text=\"Do\">C</root-step></root><kind>major</kind></harmony>"
           "<harmony><root><root-step text=\"\">C</root-step></root></harmony>");
  const Transposed t = transpose(score, full(2));
  // An unreadable name costs only its attribute; the chord itself still moves.
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, part(keyOf(2) +
                        "<harmony><root><root-step text=\"D\" print-object=\"yes\">D</root-step>"
                        "</root><kind text=\"\">major</kind></harmony><harmony><root>"
                        "<root-step>D</root-step></root><kind>major</kind></harmony>"
                        "<harmony><root><root-step text=\"\">D</root-step></root></harmony>"));
  // Only "Do" warns: the empty name is kept without a word. The count is asserted because the next
  // lines index the list.
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_EQ(t.warnings[0].reason, messages::kChordTextDropped);
  // The offset is that of the attribute's value in the input, not of its element.
  EXPECT_EQ(t.warnings[0].offset, score.find("Do"));
}

TEST(ChordHandler, AChordDiagramMovesWithItsChord) {
  // Builds a harmony with a six-string diagram; an empty `first` leaves out the <first-fret>.
  const auto harmony = [](const std::string& step, const std::string& first,
                          const std::vector<int>& frets) {
    // These two numbers must come out unchanged, although their names begin with a letter at which
    // the quick read stops.
    std::string frame = "<frame><frame-strings>6</frame-strings><frame-frets>4</frame-frets>";
    if (!first.empty()) frame += "<first-fret>" + first + "</first-fret>";
    // Counts down once per fret, so six frets are numbered from string 6 to string 1.
    int string = 6;
    for (const int fret : frets) {
      frame += "<frame-note><string>" + std::to_string(string--) + "</string><fret>" +
               std::to_string(fret) + "</fret><fingering>1</fingering></frame-note>";
    }
    return "<harmony><root><root-step>" + step + "</root-step></root><kind>major</kind>" + frame +
           "</frame></harmony>";
  };
  // G major as an open chord: up a tone, every fret two higher.
  EXPECT_EQ(outputOf(part(keyOf(1) + harmony("G", "", {3, 2, 0, 0, 0, 3})), full(2)),
            part(keyOf(3) + harmony("A", "", {5, 4, 2, 2, 2, 5})));
  // Down a tone an open string would fall below 0: the shape goes up ten.
  EXPECT_EQ(outputOf(part(keyOf(1) + harmony("G", "3", {3, 2, 0, 0, 0, 3})), full(-2)),
            part(keyOf(-1) + harmony("F", "13", {13, 12, 10, 10, 10, 13})));
  // A barre shape down a semitone stays where it can, its first fret with it.
  EXPECT_EQ(outputOf(part(keyOf(0) + harmony("C", "8", {8, 10, 10, 9, 8, 8})), full(-1)),
            part(keyOf(5) + harmony("B", "7", {7, 9, 9, 8, 7, 7})));
}

// The chord symbols of a part, as moved: every <harmony> element in order.
std::string harmoniesIn(const std::string& score) {
  std::string found;
  for (std::size_t at = score.find("<harmony>"); at != std::string::npos;
       at = score.find("<harmony>", at + 1)) {
    found += score.substr(at, score.find("</harmony>", at) + 10 - at);
  }
  return found;
}

TEST(ChordHandler, AChordSymbolWrittenAgainMovesAsItWouldTheFirstTime) {
  // Ten chords, then the same ten again: moved as the first ten were.
  std::string ten;
  for (const char* root : {"C", "D", "E", "F", "G", "A", "B"}) {
    ten += "<harmony><root><root-step>" + std::string(root) +
           "</root-step></root><kind>major</kind></harmony>";
  }
  for (const char* alter : {"1", "-1", "2"}) {
    ten += "<harmony><root><root-step>E</root-step><root-alter>" + std::string(alter) +
           "</root-alter></root><kind>minor</kind></harmony>";
  }
  const std::string once = harmoniesIn(outputOf(part(keyOf(0) + ten), full(1)));
  EXPECT_EQ(harmoniesIn(outputOf(part(keyOf(0) + ten + ten), full(1))), once + once);
  // After a key that moves by another interval (C flat major up a semitone is
  // C major: each letter stays), the same chord moves as that key says.
  const std::string chord =
      "<harmony><root><root-step>F</root-step></root><kind>major</kind></harmony>";
  const std::string inC = harmoniesIn(outputOf(part(keyOf(0) + chord), full(1)));
  const std::string inCFlat = harmoniesIn(outputOf(part(keyOf(-7) + chord), full(1)));
  EXPECT_NE(inC, inCFlat);
  EXPECT_EQ(
      harmoniesIn(outputOf(part(keyOf(0) + chord + keyOf(-7) + chord + keyOf(0) + chord), full(1))),
      inC + inCFlat + inC);
  // A printed name that cannot be read goes each time it is written.
  const std::string unreadable =
      "<harmony><root><root-step text=\"?!\">C</root-step></root><kind>major</kind></harmony>";
  const std::string dropped = harmoniesIn(outputOf(part(keyOf(0) + unreadable), full(1)));
  EXPECT_EQ(dropped.find("text="), std::string::npos);
  EXPECT_EQ(harmoniesIn(outputOf(part(keyOf(0) + unreadable + unreadable), full(1))),
            dropped + dropped);
}

TEST(ChordHandler, AChordsAlterComesAndGoesAsALineOfItsOwn) {
  // The first harmony has LF line ends and gains an alter; the second has CRLF and loses one. An
  // added line must take the step's indentation, and a removed one must take its "\r\n" along.
  const std::string score =
      "<part id=\"P1\">\n  <harmony>\n    <root>\n      <root-step>D</root-step>\n"
      "    </root>\n  </harmony>\n  <harmony>\r\n    <root>\r\n      <root-step>C</root-step>\r\n"
      "      <root-alter>1</root-alter>\r\n    </root>\r\n  </harmony>\n</part>\n";
  const std::string expected =
      "<part id=\"P1\">\n  <harmony>\n    <root>\n      <root-step>E</root-step>\n"
      "      <root-alter>-1</root-alter>\n    </root>\n  </harmony>\n  <harmony>\r\n    <root>\r\n"
      "      <root-step>D</root-step>\r\n    </root>\r\n  </harmony>\n</part>\n";
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

}  // namespace
}  // namespace notavo
