// Moves within the key: each note keeps its place against the key in force
// on its staff, and what belongs to it follows.
#include "musicxml/part_context.h"

#include <gtest/gtest.h>

#include "support/score_fixtures.h"

namespace notavo {
namespace {

TranspositionRequest diatonic(std::int64_t steps) {
  TranspositionRequest request;
  request.full = true;
  request.diatonic = steps;
  return request;
}

TEST(PartContext, ANoteKeepsItsPlaceInTheKeyWithItsAccidental) {
  const std::string flat = "<accidental>flat</accidental>";
  const std::string sharp = "<accidental>sharp</accidental>";
  const std::string natural = "<accidental>natural</accidental>";
  struct Case {
    std::string key;  // the attributes, where there are any
    std::int64_t steps;
    std::string notes, moved;
  };
  const std::string minor =
      "<attributes><key><fifths>-3</fifths><mode>minor</mode></key></attributes>";
  const std::string aMinor =
      "<attributes><key><fifths>0</fifths><mode>minor</mode></key></attributes>";
  const std::string halfFlats =
      "<attributes><key><key-step>E</key-step><key-alter>-0.5</key-alter>"
      "<key-step>B</key-step><key-alter>-0.5</key-alter></key></attributes>";
  const std::string ownKey =
      "<attributes><key><key-step>B</key-step><key-alter>-1</key-alter>"
      "<key-step>F</key-step><key-alter>1</key-alter></key></attributes>";
  for (const Case& c : {
           // G major up a third: F sharp to A, a chromatic C sharp to E sharp,
           // a natural F to A flat.
           Case{keyOf(1), 2,
                note("G", "", 4) + note("F", "1", 4) + note("C", "1", 5, sharp) +
                    note("F", "", 4, natural),
                note("B", "", 4) + note("A", "", 4) + note("E", "1", 5, sharp) +
                    note("A", "-1", 4, flat)},
           // C minor down a step: C to B flat, a raised B (natural) to A natural.
           Case{minor, -1, note("C", "", 5) + note("B", "", 4, natural),
                note("B", "-1", 4) + note("A", "", 4, natural)},
           // A minor up a third, for a second voice: the raised seventh is
           // in the key and lands on the natural third; a raised sixth up a
           // step lands on the raised seventh.
           Case{aMinor, 2,
                note("E", "", 4) + note("F", "", 4) + note("G", "1", 4, sharp) + note("A", "", 4),
                note("G", "", 4) + note("A", "", 4) + note("B", "", 4, natural) + note("C", "", 5)},
           Case{aMinor, 1, note("F", "1", 4, sharp), note("G", "1", 4, sharp)},
           // A key of its own (B flat, F sharp): E up a third to G, D to F
           // sharp, and its steps stay.
           Case{ownKey, 2, note("E", "", 4) + note("D", "", 4),
                note("G", "", 4) + note("F", "1", 4)},
           // A lead sheet whose key follows its first note: that note is
           // in the key too (B flat up a third is D, not D flat).
           Case{"", 2, note("B", "-1", 4) + keyOf(-2) + note("B", "-1", 4),
                note("D", "", 5) + keyOf(-2) + note("D", "", 5)},
           // A key of half flats (E and B): D up a step is E half flat, and
           // that E up a step is F.
           Case{halfFlats, 1, note("C", "", 4) + note("D", "", 4) + note("E", "-0.5", 4),
                note("D", "", 4) + note("E", "-0.5", 4) + note("F", "", 4)},
           // No key: every letter natural.
           Case{"", 2, note("B", "", 4) + note("E", "-1", 4, flat),
                note("D", "", 5) + note("G", "-1", 4, flat)},
       }) {
    EXPECT_EQ(outputOf(part(c.key + c.notes), diatonic(c.steps)), part(c.key + c.moved)) << c.notes;
  }
}

TEST(PartContext, ChordsFretsAndMarksMoveWithinTheKeyToo) {
  // In D major up a third: a D chord to F sharp (its printed name too), a
  // bass of A to C sharp; a key of numerals stays. E goes to G, three
  // semitones: so does its fret. The trill's upper note, marked F natural
  // (a semitone under the key's F sharp), goes to A flat.
  const std::string harmony =
      "<harmony><root><root-step text=\"D\">D</root-step></root><kind>major</kind>"
      "<bass><bass-step>A</bass-step></bass>"
      "<numeral><numeral-root>1</numeral-root><numeral-key><numeral-fifths>2</numeral-fifths>"
      "</numeral-key></numeral></harmony>";
  const std::string moved =
      "<harmony><root><root-step text=\"F#\">F</root-step><root-alter>1</root-alter></root>"
      "<kind>major</kind><bass><bass-step>C</bass-step><bass-alter>1</bass-alter></bass>"
      "<numeral><numeral-root>1</numeral-root><numeral-key><numeral-fifths>2</numeral-fifths>"
      "</numeral-key></numeral></harmony>";
  const std::string notations =
      "<notations><technical><fret>3</fret></technical><ornaments><trill-mark/>"
      "<accidental-mark>natural</accidental-mark></ornaments></notations>";
  const std::string movedNotations =
      "<notations><technical><fret>6</fret></technical><ornaments><trill-mark/>"
      "<accidental-mark>flat</accidental-mark></ornaments></notations>";
  EXPECT_EQ(outputOf(part(keyOf(2) + harmony + note("E", "", 4, notations)), diatonic(2)),
            part(keyOf(2) + moved + note("G", "", 4, movedNotations)));
}

}  // namespace
}  // namespace notavo
