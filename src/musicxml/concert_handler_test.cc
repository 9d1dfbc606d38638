// Transposing instruments to concert pitch and back: the notes, keys and
// marks of each part move by its own distance, and back again exactly.
#include "musicxml/concert_handler.h"

#include <gtest/gtest.h>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

TranspositionRequest turned(PitchChange change, std::int64_t key = 0) {
  TranspositionRequest request = full(key);
  request.change = change;
  return request;
}

std::string transposed(int fifths, const std::string& transpose) {
  return "<attributes><key><fifths>" + std::to_string(fifths) + "</fifths></key>" + transpose +
         "</attributes>";
}
std::string transpose(const std::string& children, const std::string& attributes = "") {
  return "<transpose" + attributes + ">" + children + "</transpose>";
}
std::string forPart(const std::string& children, const std::string& attributes = "") {
  return "<for-part" + attributes + "><part-transpose>" + children + "</part-transpose></for-part>";
}
std::string steps(int diatonic, int chromatic) {
  return "<diatonic>" + std::to_string(diatonic) + "</diatonic><chromatic>" +
         std::to_string(chromatic) + "</chromatic>";
}

const std::string kHead = "<score-partwise version=\"4.0\">\n<part-list/>\n";
const std::string kConcertHead =
    "<score-partwise version=\"4.0\">\n<defaults>\n  <concert-score/>\n</defaults>\n"
    "<part-list/>\n";

// A band as written: a B flat clarinet that changes to an A clarinet, an F
// horn, a piccolo (an octave only, which stays written) and a flute.
const std::string kBand =
    part(transposed(2, transpose(steps(-1, -2))) + note("E", "", 4) +
             "</measure><measure number=\"2\">" + transposed(3, transpose(steps(-2, -3))) +
             note("C", "1", 5, "<accidental>sharp</accidental>"),
         "P1") +
    part(transposed(1, transpose(steps(-4, -7))) + note("D", "", 5), "P2") +
    part(transposed(0, transpose(steps(0, 0) + "<octave-change>1</octave-change>")) +
             note("C", "", 6),
         "P3") +
    part(keyOf(0) + note("C", "", 5), "P4");
const std::string kConcertBand =
    part(transposed(0, forPart(steps(-1, -2))) + note("D", "", 4) +
             "</measure><measure number=\"2\">" + transposed(6, forPart(steps(-2, -3))) +
             note("A", "1", 4, "<accidental>sharp</accidental>"),
         "P1") +
    part(transposed(0, forPart(steps(-4, -7))) + note("G", "", 4), "P2") +
    part(transposed(0, transpose(steps(0, 0) + "<octave-change>1</octave-change>")) +
             note("C", "", 6),
         "P3") +
    part(keyOf(0) + note("C", "", 5), "P4");

TEST(ConcertHandler, ABandGoesToConcertPitchAndBack) {
  EXPECT_EQ(outputOf(kHead + kBand, turned(PitchChange::kToConcert)), kConcertHead + kConcertBand);
  EXPECT_EQ(outputOf(kConcertHead + kConcertBand, turned(PitchChange::kToWritten)), kHead + kBand);
  // With an amount: the concert score up a tone, the horn's notes with it.
  const std::string up = outputOf(kHead + kBand, turned(PitchChange::kToConcert, 2));
  EXPECT_NE(up.find(part(transposed(2, forPart(steps(-4, -7))) + note("A", "", 4), "P2")),
            std::string::npos)
      << up;
}

TEST(ConcertHandler, AnOctaveStaysWrittenAndEachLayoutComesBackAsItWas) {
  // A bass clarinet, a line a tag, a staff of its own, and a line end of
  // CR LF: the octave stays in the <transpose>, whose interval reads 0; the
  // rest goes to a <for-part> in an <attributes> of its own (the schema
  // allows no <transpose> beside a <for-part>), and back.
  const std::string written =
      "<attributes>\r\n"
      "  <transpose number=\"2\">\r\n"
      "    <diatonic>-1</diatonic>\r\n"
      "    <chromatic>-2</chromatic>\r\n"
      "    <octave-change>-1</octave-change>\r\n"
      "  </transpose>\r\n"
      "</attributes>";
  const std::string concert =
      "<attributes>\r\n"
      "  <transpose number=\"2\">\r\n"
      "    <diatonic>0</diatonic>\r\n"
      "    <chromatic>0</chromatic>\r\n"
      "    <octave-change>-1</octave-change>\r\n"
      "  </transpose>\r\n"
      "</attributes>\r\n"
      "<attributes>\r\n"
      "  <for-part number=\"2\">\r\n"
      "    <part-transpose>\r\n"
      "      <diatonic>-1</diatonic>\r\n"
      "      <chromatic>-2</chromatic>\r\n"
      "    </part-transpose>\r\n"
      "  </for-part>\r\n"
      "</attributes>";
  // Only the notes of staff 2 move.
  const std::string notes = note("C", "", 4) + note("D", "", 4, "<staff>2</staff>");
  const std::string moved = note("C", "", 4) + note("C", "", 4, "<staff>2</staff>");
  const std::string staves = "<attributes><staves>2</staves></attributes>";
  EXPECT_EQ(outputOf(kHead + part(staves + written + notes), turned(PitchChange::kToConcert)),
            kConcertHead + part(staves + concert + moved));
  EXPECT_EQ(
      outputOf(kConcertHead + part(staves + concert + moved), turned(PitchChange::kToWritten)),
      kHead + part(staves + written + notes));
}

TEST(ConcertHandler, KeysWithoutSignatureAndKeysOfSixComeBackAsTheyWere) {
  struct Case {
    std::string written, concert;
    bool back = true;  // -written gives the written score again
  };
  const std::string horn = steps(-4, -7);
  const std::string alto = steps(-5, -9);
  for (const Case& c : {
           // A horn without key signature beside a flute in E flat keeps
           // none at concert pitch.
           Case{part(keyOf(-3) + note("E", "-1", 5)) +
                    part(transposed(0, transpose(horn)) + note("B", "-1", 4), "P2"),
                part(keyOf(-3) + note("E", "-1", 5)) +
                    part(transposed(0, forPart(horn)) + note("E", "-1", 4), "P2")},
           // A score in open key: every part keeps 0 fifths. (Back, it
           // cannot be told from a concert score in C major.)
           Case{part(transposed(0, transpose(steps(-1, -2))) + note("D", "", 5)) +
                    part(transposed(0, transpose(horn)) + note("G", "", 4), "P2"),
                part(transposed(0, forPart(steps(-1, -2))) + note("C", "", 5)) +
                    part(transposed(0, forPart(horn)) + note("C", "", 4), "P2"),
                false},
           // An alto saxophone in F sharp major (concert A major) and in G
           // flat major (concert A major too: it comes back in F sharp, the
           // way back being the interval as it is spelled).
           Case{part(transposed(6, transpose(alto)) + note("F", "1", 5)),
                part(transposed(3, forPart(alto)) + note("A", "", 4))},
       }) {
    EXPECT_EQ(outputOf(kHead + c.written, turned(PitchChange::kToConcert)),
              kConcertHead + c.concert);
    if (!c.back) continue;
    EXPECT_EQ(outputOf(kConcertHead + c.concert, turned(PitchChange::kToWritten)),
              kHead + c.written);
  }
}

TEST(ConcertHandler, APartTransposedOnOneStaffGetsAKeyForEachStaff) {
  // A key for both staves over staff 1 in B flat: at concert pitch staff 1's
  // key moves and staff 2's stays, a key each; back, one key again.
  const auto attributes = [](const std::string& keys, const std::string& interval) {
    return "<attributes>" + keys + "<staves>2</staves>" + interval + "</attributes>";
  };
  const std::string notes =
      note("E", "", 4, "<staff>1</staff>") + note("E", "", 4, "<staff>2</staff>");
  const std::string written =
      part(attributes("<key><fifths>2</fifths></key>", transpose(steps(-1, -2), " number=\"1\"")) +
           notes);
  const std::string concert =
      part(attributes("<key number=\"1\"><fifths>0</fifths></key>"
                      "<key number=\"2\"><fifths>2</fifths></key>",
                      forPart(steps(-1, -2), " number=\"1\"")) +
           note("D", "", 4, "<staff>1</staff>") + note("E", "", 4, "<staff>2</staff>"));
  EXPECT_EQ(outputOf(kHead + written, turned(PitchChange::kToConcert)), kConcertHead + concert);
  EXPECT_EQ(outputOf(kConcertHead + concert, turned(PitchChange::kToWritten)), kHead + written);
}

TEST(ConcertHandler, WhatCannotBeTurnedIsRefused) {
  const auto failureOf = [](const std::string& score, PitchChange change) {
    const Transposed t = transpose(score, asTheRunDoes(score, turned(change)));
    return t.failure ? t.failure->reason : std::string();
  };
  EXPECT_NE(failureOf(kHead + part(transposed(2, transpose("<chromatic>-2.5</chromatic>"))),
                      PitchChange::kToConcert),
            "");
  EXPECT_NE(
      failureOf(kConcertHead + part(transposed(0,
                                               "<for-part><part-clef><sign>G</sign>"
                                               "</part-clef><part-transpose>" +
                                                   steps(-1, -2) + "</part-transpose></for-part>")),
                PitchChange::kToWritten),
      "");
  // The <attributes> of <for-part>s held with the one before it is no
  // longer than any element held.
  const std::string octave = transpose(steps(0, 0) + "<octave-change>-1</octave-change>");
  EXPECT_EQ(failureOf(kConcertHead +
                          part(transposed(0, octave) + "<attributes>" + std::string(70000, ' ') +
                               forPart(steps(-1, -2)) + "</attributes>"),
                      PitchChange::kToWritten),
            messages::kElementTooLong);
}

}  // namespace
}  // namespace notavo
