// Keys in time: a key written after a <backup> that goes back to its
// measure's start holds for the notes written before it, however the score
// arrives in pieces.
#include "musicxml/keys_in_time.h"

#include <gtest/gtest.h>

#include <string>

#include "music/spelled_interval.h"
#include "musicxml/messages.h"
#include "stream/tag_set_search.h"
#include "support/scan_in_pieces.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

std::string timed(const std::string& step, int duration, const std::string& more = "") {
  return "<note><pitch><step>" + step + "</step><octave>4</octave></pitch><duration>" +
         std::to_string(duration) + "</duration>" + more + "</note>";
}
std::string backup(int duration) {
  return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}

TEST(KeysInTime, PlacesAKeyByTheTimeItStandsAt) {
  using Place = PlaceInTime::Place;
  const std::string key = "<attributes><key><fifths>4</fifths></key></attributes>";
  struct Case {
    std::string before;  // the measure up to the key's <attributes>
    Place place;
  };
  for (const Case& c : {
           Case{timed("C", 4) + backup(4), Place::kFromMeasureStart},
           // A chord's notes and a grace note take no time of their own.
           Case{timed("C", 2) + timed("E", 2, "<chord/>") + "<note><grace/>" + timed("D", 0) +
                    timed("F", 2) + backup(4),
                Place::kFromMeasureStart},
           Case{timed("C", 2) + "<forward><duration>2</duration></forward>" + backup(4),
                Place::kFromMeasureStart},
           // Comments, instructions and other elements are passed over.
           Case{"<!-- <note> --><?x <backup>?>" + timed("C", 4) + "<direction/>" + backup(4),
                Place::kFromMeasureStart},
           // Not back to the start: at its own time, where it is written.
           Case{timed("C", 4) + backup(2), Place::kInFileOrder},
           // Where the file and time agree.
           Case{"", Place::kInFileOrder},
           Case{timed("C", 4), Place::kInFileOrder},
           Case{backup(0), Place::kInFileOrder},
           // A duration that cannot be summed exactly.
           Case{timed("C", 4) + "<backup><duration>1.5</duration></backup>" + backup(3),
                Place::kInFileOrder},
       }) {
    const std::string head = "<part id=\"P1\"><measure number=\"1\">" + timed("A", 4) +
                             "</measure>\n<measure number=\"2\">";
    const std::string measure = head + c.before;
    const PlaceInTime found = placeInTime(measure + key, measure.size());
    EXPECT_EQ(found.place, c.place) << c.before;
    if (c.place == Place::kFromMeasureStart) {
      EXPECT_EQ(found.measure, head.rfind("<measure n"));
    }
  }
  // In a score written measure by measure, from the part's start in it.
  const std::string timewise = "<measure number=\"1\"><part id=\"P1\">" + timed("C", 1) +
                               "</part><part id=\"P2\">" + timed("C", 4) + backup(4);
  EXPECT_EQ(placeInTime(timewise + key, timewise.size()).measure, timewise.find("<part id=\"P2"));
  // A measure longer than the look back: too far to tell.
  std::string longMeasure = "<measure number=\"1\">";
  while (longMeasure.size() < kLookBack) longMeasure += timed("C", 1);
  longMeasure += backup(1);
  EXPECT_EQ(placeInTime(longMeasure + key, longMeasure.size()).place, Place::kTooFar);
}

TEST(KeysInTime, LookingOnFromTheElementBeforeFindsWhatLookingAloneFinds) {
  // Measures of keys after <backup>s, before them, after partial ones, and
  // one longer than the look back, each element placed on from the one
  // before and alone.
  const std::string key = "<attributes><key><fifths>1</fifths></key></attributes>";
  std::string text = "<part id=\"P1\">";
  for (int measure = 0; measure < 12; ++measure) {
    text += "<measure number=\"" + std::to_string(measure) + "\">" + key + timed("C", 4);
    if (measure == 5) {
      while (text.size() < 3 * kLookBack) text += timed("D", 1) + key;
    }
    text += backup(measure % 3 == 0 ? 2 : 4) + key + timed("E", 2) + key + backup(2) + key +
            "</measure>";
  }
  MeasureSoFar soFar;
  int fromStart = 0;
  for (std::size_t at = findStartTag(text, 0, "attributes"); at != std::string_view::npos;
       at = findStartTag(text, at + 1, "attributes")) {
    const PlaceInTime alone = placeInTime(text, at);
    const PlaceInTime onFrom = placeInTime(text, at, soFar);
    ASSERT_EQ(onFrom.place, alone.place) << at;
    ASSERT_EQ(onFrom.measure, alone.measure) << at;
    if (alone.place == PlaceInTime::Place::kFromMeasureStart) ++fromStart;
  }
  EXPECT_GT(fromStart, 5);
}

// A two-staff part in C major whose second measure turns to E major, the key
// written after the first staff's notes and a <backup>; `padding` measures of
// C major before it, a tenth as many of E major after.
std::string staff(const std::string& step, const std::string& alter, int octave, int n) {
  return note(step, alter, octave,
              "<duration>4</duration><staff>" + std::to_string(n) + "</staff>");
}
std::string keyChangeAfterBackup(int padding) {
  std::string measures =
      "<measure number=\"1\"><attributes><key><fifths>0</fifths></key>"
      "<staves>2</staves></attributes>" +
      staff("C", "", 5, 1) + backup(4) + staff("C", "", 3, 2) + "</measure>\n";
  for (int i = 0; i < padding; ++i) {
    measures += "<measure number=\"1\">" + staff("D", "", 5, 1) + backup(4) + staff("D", "", 3, 2) +
                "</measure>\n";
  }
  measures += "<measure number=\"2\">" + staff("G", "1", 4, 1) + backup(4) +
              "<attributes><key><fifths>4</fifths></key></attributes>" + staff("E", "", 3, 2) +
              "</measure>\n";
  for (int i = 0; i < padding / 10; ++i) {
    measures += "<measure number=\"3\">" + staff("E", "", 5, 1) + backup(4) + staff("E", "", 3, 2) +
                "</measure>\n";
  }
  return "<part id=\"P1\">" + measures + "</part>\n";
}

TEST(KeysInTime, AKeyAfterABackupHoldsForTheWholeMeasure) {
  TranspositionRequest byThird = full(4);
  byThird.interval = parseIntervalName("M3");
  TranspositionRequest diatonic = full(0);
  diatonic.diatonic = 1;
  struct Case {
    TranspositionRequest request;
    std::string firstStaff;  // the G sharp of bar 2 moved
  };
  // E major up a major third is A flat major (G sharp major's twin), where
  // G sharp goes to C; a step up within E major is A.
  for (const Case& c : {Case{byThird, "<step>C</step><octave>5</octave>"},
                        Case{full(4), "<step>C</step><octave>5</octave>"},
                        Case{diatonic, "<step>A</step><octave>4</octave>"}}) {
    const std::string score = keyChangeAfterBackup(0);
    const std::string out = outputOf(score, c.request);
    EXPECT_NE(out.find("<measure number=\"2\"><note><pitch>" + c.firstStaff), std::string::npos)
        << out;
    // The part's first key, written so in bar 1.
    const std::string first = "<part id=\"P1\"><measure number=\"1\">" + staff("G", "1", 4, 1) +
                              backup(4) +
                              "<attributes><key><fifths>4</fifths></key><staves>2</staves>"
                              "</attributes>" +
                              staff("E", "", 3, 2) + "</measure></part>\n";
    EXPECT_NE(outputOf(first, c.request).find("<note><pitch>" + c.firstStaff), std::string::npos);
    // The same past the look back, cut anywhere around the measure.
    const std::string longer = keyChangeAfterBackup(400);
    const ScoreTransposition how = asTheRunDoes(longer, c.request);
    const Transposed whole = transposeInPieces(longer, how, {});
    EXPECT_NE(whole.out.find("<measure number=\"2\"><note><pitch>" + c.firstStaff),
              std::string::npos);
    const std::size_t measure = longer.find("<measure number=\"2\"");
    for (std::size_t cut = measure - 300; cut < measure + 500; cut += 7) {
      EXPECT_EQ(transposeInPieces(longer, how, {cut}).summary(), whole.summary()) << cut;
      EXPECT_EQ(transposeInPieces(longer, how, {cut - 4000, cut, cut + 300}).summary(),
                whole.summary())
          << cut;
    }
  }
}

TEST(KeysInTime, ATransposeAfterABackupHoldsForTheWholeMeasureEachWay) {
  // A part turning to a B flat instrument in bar 2, its <transpose> written
  // after staff 1's notes: at concert pitch staff 1's D sounds C too, and
  // the concert score comes back as written.
  const std::string written =
      "<part id=\"P1\"><measure number=\"1\"><attributes><key><fifths>0</fifths></key>"
      "<staves>2</staves></attributes>" +
      staff("D", "", 5, 1) + backup(4) + staff("D", "", 3, 2) + "</measure><measure number=\"2\">" +
      staff("D", "", 5, 1) + backup(4) +
      "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>"
      "</attributes>" +
      staff("D", "", 3, 2) + "</measure></part>\n";
  TranspositionRequest toConcert = full(0);
  toConcert.change = PitchChange::kToConcert;
  const std::string concert = outputOf(written, toConcert);
  const std::size_t bar2 = concert.find("<measure number=\"2\">");
  ASSERT_NE(bar2, std::string::npos) << concert;
  EXPECT_NE(concert.find(staff("C", "", 5, 1), bar2), std::string::npos) << concert;
  EXPECT_NE(concert.find(staff("C", "", 3, 2), bar2), std::string::npos) << concert;
  TranspositionRequest toWritten = full(0);
  toWritten.change = PitchChange::kToWritten;
  EXPECT_EQ(outputOf(concert, toWritten), written);
}

TEST(KeysInTime, AKeyTooFarFromItsMeasuresStartIsReadWhereItStandsWithAWarning) {
  std::string measure =
      "<part id=\"P1\"><measure number=\"1\"><attributes><key><fifths>0"
      "</fifths></key></attributes>";
  while (measure.size() < kLookBack) measure += note("G", "1", 4, "<duration>1</duration>");
  const std::string score = measure + backup(1) +
                            "<attributes><key><fifths>4</fifths></key></attributes>" +
                            note("E", "", 3, "<duration>1</duration>") + "</measure></part>\n";
  const Transposed t = transposeInPieces(score, asTheRunDoes(score, full(4)), {});
  ASSERT_FALSE(t.failure);
  EXPECT_NE(t.out.find(pitch("B", "1", 4)), std::string::npos);  // G sharp in C major, up
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_EQ(t.warnings[0].reason, messages::kAttributesTooFarFromMeasureStart);
}

}  // namespace
}  // namespace notavo
