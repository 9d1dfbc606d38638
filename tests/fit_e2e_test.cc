// End-to-end for the questions musicians bring: -fit, the key that fits a
// voice or an instrument, and -range, what each part spans.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

// Console signs in code page 932: sharp, flat, and the wave dash of a span.
const std::string kSharp = "\x81\xf2", kFlat = "\x81\xf3", kDash = "\x81\x60";

// A part of the notes `notes` ("D4", "Bb3", "F#5"), in a key of `fifths`,
// with a <transpose> when `transpose` is not empty.
std::string part(const std::string& id, int fifths, const std::vector<std::string>& notes,
                 const std::string& transpose = "") {
  std::string text = "  <part id=\"" + id + "\">\n    <measure number=\"1\">\n" +
                     "      <attributes><divisions>1</divisions><key><fifths>" +
                     std::to_string(fifths) + "</fifths></key>" + transpose + "</attributes>\n";
  for (const std::string& note : notes) {
    text += "      <note><pitch><step>" + note.substr(0, 1) + "</step>";
    if (note[1] == '#') text += "<alter>1</alter>";
    if (note[1] == 'b') text += "<alter>-1</alter>";
    text += "<octave>" + note.substr(note.size() - 1) +
            "</octave></pitch><duration>1</duration><type>quarter</type></note>\n";
  }
  return text + "    </measure>\n  </part>\n";
}

// A score of the parts `parts` (id, name and text), with its part list.
std::string score(const std::vector<std::pair<std::string, std::string>>& names,
                  const std::string& parts) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
      "  <part-list>\n";
  for (const auto& [id, name] : names) {
    text += "    <score-part id=\"" + id + "\"><part-name>" + name + "</part-name></score-part>\n";
  }
  return text + "  </part-list>\n" + parts + "</score-partwise>\n";
}

std::string song(int fifths, const std::vector<std::string>& notes) {
  return score({{"P1", "Voice"}}, part("P1", fifths, notes));
}

// The console line that tells -fit's choice, wherever it stands.
std::string fitLineOf(const std::string& console) {
  const std::size_t voice = console.find("Voice ");
  if (voice == std::string::npos) return "";
  return console.substr(voice, console.find('\n', voice) + 1 - voice);
}

class FitEndToEnd : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  TempFolder folder_;
};

TEST_F(FitEndToEnd, ChoosesTheAmountThatFitsAndSaysWhy) {
  struct Case {
    std::string label;
    int fifths;
    std::vector<std::string> notes;
    std::string range;
    std::string line;    // the console's line
    std::string output;  // empty: none written
  };
  const Case cases[] = {
      {"down, into a new key",
       -3,
       {"D4", "G5", "Eb5"},
       "A3-E5",
       "Voice D4" + kDash + "G5 into A3" + kDash + "E5: -4, E" + kFlat +
           " major to B major, now A" + kSharp + "3" + kDash + "D" + kSharp + "5\n",
       "song(-4).musicxml"},
      // Up 7 or 8 lie as near the middle: G major has the fewer signs.
      {"up, by a voice's name",
       0,
       {"D3", "D4"},
       "alto",
       "Voice D3" + kDash + "D4 into alto F3" + kDash + "D5: +7, C major to G major, now A3" +
           kDash + "A4\n",
       "song(7).musicxml"},
      {"as it is",
       2,
       {"D4", "A4"},
       "C4-C5",
       "Voice D4" + kDash + "A4 fits C4" + kDash + "C5 as it is, in D major: nothing written\n",
       ""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    writeFile(folder / "song.musicxml", song(c.fifths, c.notes));
    const Outcome o =
        runNotavo(invocationOf({"-q", "-fit", c.range, "song.musicxml"}, "", folder.path()));
    EXPECT_EQ(o.status, 0) << c.label << ": " << o.errors;
    EXPECT_EQ(fitLineOf(o.console), c.line) << c.label;
    Names expected{"song.musicxml"};
    if (!c.output.empty()) expected.insert(expected.begin(), c.output);
    EXPECT_EQ(folder.names(), expected) << c.label;
  }

  // A melody wider than the range fails, and nothing is written.
  writeFile(folder_ / "wide.musicxml", song(0, {"D3", "G5"}));
  const Outcome wide = run({"-q", "-fit", "alto", "wide.musicxml"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.errors, "notavo: wide.musicxml: spans D3-G5, 29 semitones; alto F3-D5 holds 21\n");
  EXPECT_EQ(folder_.names(), Names{"wide.musicxml"});
}

TEST_F(FitEndToEnd, TheMelodyIsTheFirstPartWithNotesOrThePartNamed) {
  // A part without pitched notes, then the voice, then a bass line that
  // -melody names.
  const std::string band =
      score({{"P1", "Drums"}, {"P2", "Voice"}, {"P3", "Bass"}},
            "  <part id=\"P1\">\n    <measure number=\"1\">\n"
            "      <note><unpitched><display-step>C</display-step><display-octave>5"
            "</display-octave></unpitched><duration>1</duration></note>\n"
            "    </measure>\n  </part>\n" +
                part("P2", 0, {"C5", "G5"}) + part("P3", 0, {"C2", "G2"}));
  writeFile(folder_ / "band.musicxml", band);
  const Outcome voice = run({"-q", "-fit", "C4-C5", "band.musicxml"});
  EXPECT_EQ(voice.status, 0) << voice.errors;
  EXPECT_EQ(fitLineOf(voice.console), "Voice C5" + kDash + "G5 into C4" + kDash +
                                          "C5: -10, C major to D major, now D4" + kDash + "A4\n");
  const Outcome bass = run({"-q", "-fit", "bass", "-melody", "Bass", "band.musicxml"});
  EXPECT_EQ(bass.status, 0) << bass.errors;
  EXPECT_NE(bass.console.find("Bass C2" + kDash + "G2 into bass F2" + kDash + "D4: +12"),
            std::string::npos)
      << bass.console;
  EXPECT_EQ(folder_.names(), (Names{"band(-10).musicxml", "band(12).musicxml", "band.musicxml"}));

  const Outcome none = run({"-q", "-fit", "alto", "-melody", "Oboe", "band.musicxml"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors,
            "notavo: band.musicxml: no part is named \"Oboe\"; the parts are P1 \"Drums\", P2 "
            "\"Voice\", P3 \"Bass\"\n");
  const Outcome refused = run({"-melody", "Bass", "band.musicxml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: -melody: goes with -fit only (notavo -fit alto -melody Voice "
            "song.musicxml)\n");
}

TEST_F(FitEndToEnd, EachScoreOfAFolderGetsItsOwnAmount) {
  std::filesystem::create_directories(folder_ / "songs");
  writeFile(folder_ / "songs/high.musicxml", song(0, {"C5", "G5"}));
  writeFile(folder_ / "songs/fits.musicxml", song(0, {"G3", "C5"}));
  writeFile(folder_ / "songs/wide.musicxml", song(0, {"C3", "C6"}));
  writeZip(folder_ / "songs/low.mxl",
           {{"META-INF/container.xml",
             "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>"},
            {"s.xml", song(0, {"C3", "G3"})}});
  const Outcome o = run({"-q", "-j", "2", "-fit", "alto", "-o", "out", "songs"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: songs/wide.musicxml: spans C3-C6, 36 semitones; alto F3-D5 holds 21\n");
  EXPECT_EQ(summaryOf(o.errors), "notavo: 4 scores: 2 transposed, 1 failed, 1 skipped, ");
  EXPECT_EQ(filesBelow(folder_ / "out"),
            (Names{".notavo-outputs", "songs/high(-12).musicxml", "songs/low(12).mxl"}));
  ASSERT_EQ(readZip(folder_ / "out/songs/low(12).mxl").size(), 2u);

  // From a pipe: the output on standard output, the console on standard
  // error; a score that fits as it is comes out as it went in.
  const Outcome piped = run({"-q", "-fit", "alto", "-"}, song(0, {"C5", "G5"}));
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_NE(piped.console.find("<octave>4</octave>"), std::string::npos);
  const std::string fits = song(0, {"G3", "C5"});
  const Outcome asItIs = run({"-q", "-fit", "alto", "-"}, fits);
  EXPECT_EQ(asItIs.status, 0) << asItIs.errors;
  EXPECT_EQ(asItIs.console, fits);
}

TEST_F(FitEndToEnd, RangeTellsEachPartsNotesWithoutWritingAnything) {
  // A flute, and a B♭ clarinet written a tone above its sound.
  const std::string transpose =
      "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  writeFile(folder_ / "band.musicxml",
            score({{"P1", "Flute"}, {"P2", "Clarinet in B&#x266D;"}},
                  part("P1", -1, {"F4", "Bb5"}) + part("P2", 1, {"G3", "E5"}, transpose)));
  const Outcome text = run({"-range", "band.musicxml"});
  EXPECT_EQ(text.status, 0) << text.errors;
  EXPECT_EQ(text.console, "band.musicxml P1 \"Flute\": F4" + kDash + "B" + kFlat +
                              "5, sounding F4" + kDash + "B" + kFlat + "5, F major, 2 notes\n" +
                              "band.musicxml P2 \"Clarinet in B\u266D\": G3" + kDash +
                              "E5, sounding F3" + kDash + "D5, G major, 2 notes\n");
  const Outcome json = run({"-range", "-json", "-fit", "alto", "band.musicxml"});
  EXPECT_EQ(json.status, 0) << json.errors;
  EXPECT_EQ(json.console,
            "{\"score\":\"band.musicxml\",\"part\":\"P1\",\"name\":\"Flute\",\"notes\":2,"
            "\"written\":[\"F4\",\"Bb5\"],\"sounding\":[\"F4\",\"Bb5\"],\"key\":\"F major\","
            "\"fit\":{\"range\":\"alto F3-D5\",\"amount\":-10,\"now\":[\"G3\",\"C5\"]}}\n"
            "{\"score\":\"band.musicxml\",\"part\":\"P2\",\"name\":\"Clarinet in B\u266D\","
            "\"notes\":2,\"written\":[\"G3\",\"E5\"],\"sounding\":[\"F3\",\"D5\"],"
            "\"key\":\"G major\"}\n");
  EXPECT_EQ(folder_.names(), Names{"band.musicxml"});
  const Outcome refused = run({"-json", "band.musicxml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: -json: goes with -range only (notavo -range -json song.musicxml)\n");
}

}  // namespace
}  // namespace notavo::testing
