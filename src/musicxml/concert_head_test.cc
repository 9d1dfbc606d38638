// The head of a concert score: <concert-score/> where the schema puts it,
// and the version it declares, there and back.
#include "musicxml/concert_head.h"

#include <gtest/gtest.h>

#include "support/score_fixtures.h"

namespace notavo {
namespace {

TranspositionRequest turned(PitchChange change) {
  TranspositionRequest request = full(0);
  request.change = change;
  return request;
}

// A B flat clarinet in D major.
const std::string kClarinet =
    "<attributes><key><fifths>2</fifths></key><transpose><diatonic>-1</diatonic>"
    "<chromatic>-2</chromatic></transpose></attributes>";

TEST(ConcertHead, ConcertScoreGoesWhereTheSchemaPutsIt) {
  const std::string body = part(kClarinet);
  struct Case {
    std::string head, concertHead;
    std::string writtenHead;  // back at written pitch, where not the head itself
  };
  for (const Case& c : {
           // Behind <scaling>, indented as its neighbours.
           Case{"<score-partwise version=\"4.0\">\n  <defaults>\n    <scaling/>\n    "
                "<page-layout/>\n"
                "  </defaults>\n  <part-list/>\n",
                "<score-partwise version=\"4.0\">\n  <defaults>\n    <scaling/>\n    "
                "<concert-score/>\n"
                "    <page-layout/>\n  </defaults>\n  <part-list/>\n",
                ""},
           // First, in defaults of one line; in empty ones, which then go.
           Case{"<score-partwise version=\"4.0\"><defaults><page-layout/></defaults><part-list/>",
                "<score-partwise "
                "version=\"4.0\"><defaults><concert-score/><page-layout/></defaults><part-list/>",
                ""},
           Case{"<score-partwise version=\"4.0\"><defaults/><part-list/>",
                "<score-partwise version=\"4.0\"><defaults><concert-score/></defaults><part-list/>",
                "<score-partwise version=\"4.0\"><part-list/>"},
           // New defaults before the first credit, indented as it is.
           Case{"<score-partwise version=\"4.0\">\n\t<credit page=\"1\"/>\n\t<part-list/>\n",
                "<score-partwise "
                "version=\"4.0\">\n\t<defaults>\n\t\t<concert-score/>\n\t</defaults>\n"
                "\t<credit page=\"1\"/>\n\t<part-list/>\n",
                ""},
       }) {
    const std::string concert = outputOf(c.head + body, turned(PitchChange::kToConcert));
    EXPECT_EQ(concert, c.concertHead + outputOf(body, turned(PitchChange::kToConcert)));
    EXPECT_EQ(outputOf(concert, turned(PitchChange::kToWritten)),
              (c.writtenHead.empty() ? c.head : c.writtenHead) + body);
  }
}

TEST(ConcertHead, AConcertScoreSaysVersion4) {
  const std::string body = "\n<part-list/>\n" + part(kClarinet);
  struct Case {
    std::string head, concertHead;
  };
  for (const Case& c : {
           Case{"<score-partwise>", "<score-partwise version=\"4.0\">"},
           Case{"<score-partwise version='3.1'>", "<score-partwise version='4.0'>"},
           Case{"<score-partwise version=\"4.1\">", "<score-partwise version=\"4.1\">"},
           Case{
               "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\"\n"
               "  \"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise version=\"2.0\">",
               "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\"\n"
               "  \"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise "
               "version=\"4.0\">"},
       }) {
    const std::string concert = outputOf(c.head + body, turned(PitchChange::kToConcert));
    EXPECT_EQ(concert.substr(0, c.concertHead.size()), c.concertHead) << concert;
    // The way back keeps it: the score may hold other MusicXML 4 elements.
    const std::string written = outputOf(concert, turned(PitchChange::kToWritten));
    EXPECT_EQ(written.substr(0, c.concertHead.size()), c.concertHead) << written;
  }
}

}  // namespace
}  // namespace notavo
