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
  // The id, the name and `transpose` go into the text as they are, so anything that is markup in
  // XML must come already escaped. Divisions of 1 make the duration of 1 below a quarter, in step
  // with its <type>.
  std::string text = "  <part id=\"" + id + "\">\n    <measure number=\"1\">\n" +
                     "      <attributes><divisions>1</divisions><key><fifths>" +
                     std::to_string(fifths) + "</fifths></key>" + transpose + "</attributes>\n";
  // An empty `notes` gives a part with its attributes and no note.
  for (const std::string& note : notes) {
    // A note is cut up by position: "Bb3" gives step B, alter -1 and octave 3. The sign is looked
    // for at index 1 only, so a note needs at least two characters, and a double sharp or flat
    // cannot be written here.
    text += "      <note><pitch><step>" + note.substr(0, 1) + "</step>";
    if (note[1] == '#') text += "<alter>1</alter>";
    if (note[1] == 'b') text += "<alter>-1</alter>";
    // The octave is the last character, which serves "D4" and "F#5" alike but holds for octaves of
    // one digit only.
    text += "<octave>" + note.substr(note.size() - 1) +
            "</octave></pitch><duration>1</duration><type>quarter</type></note>\n";
  }
  return text + "    </measure>\n  </part>\n";
}

// A score of the parts `parts` (id, name and text), with its part list.
std::string score(const std::vector<std::pair<std::string, std::string>>& names,
                  const std::string& parts) {
  // The ids in `names` must be those given to part(), since a <part> is tied to its <score-part>
  // by id alone. The order of `names` is the order of the part list.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
      "  <part-list>\n";
  // A name is pasted in as XML text, which lets a caller pass "Clarinet in B&#x266D;" and have the
  // flat read back as one character.
  for (const auto& [id, name] : names) {
    text += "    <score-part id=\"" + id + "\"><part-name>" + name + "</part-name></score-part>\n";
  }
  return text + "  </part-list>\n" + parts + "</score-partwise>\n";
}

// The single part is called Voice because fitLineOf() looks for that word in the console.
std::string song(int fifths, const std::vector<std::string>& notes) {
  return score({{"P1", "Voice"}}, part("P1", fifths, notes));
}

// The console line that tells -fit's choice, wherever it stands.
std::string fitLineOf(const std::string& console) {
  // The line is returned with its newline, so the expected lines end in one too. With no such line
  // the result is empty, which makes a comparison fail with a readable difference.
  const std::size_t voice = console.find("Voice ");
  if (voice == std::string::npos) return "";
  return console.substr(voice, console.find('\n', voice) + 1 - voice);
}

// GoogleTest builds a new fixture for each test, so each test starts with an empty folder of its
// own and may list its files exactly.
class FitEndToEnd : public ::testing::Test {
 protected:
  // Runs notavo inside the test's folder, so the arguments and the messages carry bare file names.
  // `input` is what it reads on standard input.
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  TempFolder folder_;
};

// Each case pins the exit status, the exact console line and the list of files, because a score
// that fits already must leave no output at all.
TEST_F(FitEndToEnd, ChoosesTheAmountThatFitsAndSaysWhy) {
  struct Case {
    std::string label;
    int fifths;
    std::vector<std::string> notes;
    // What follows -fit: a span of two notes or the name of a voice.
    std::string range;
    std::string line;    // the console's line
    std::string output;  // empty: none written
  };
  // With C4 as 60, the first melody runs from 62 to 79, middle 70.5, and A3-E5 from 57 to 76,
  // middle 66.5: -4 brings them together. The second has its middle at 56 and alto at 63.5, 7.5
  // apart, so 7 and 8 tie. The third is left alone though its middle, 65.5, is not quite the
  // range's 66.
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
  // The input has the same name in each case, so each gets a folder of its own. Otherwise the
  // outputs of earlier cases would turn up in the list of names. That is also why run(), which is
  // bound to folder_, is not used here.
  for (const Case& c : cases) {
    TempFolder folder;
    writeFile(folder / "song.musicxml", song(c.fifths, c.notes));
    const Outcome o =
        runNotavo(invocationOf({"-q", "-fit", c.range, "song.musicxml"}, "", folder.path()));
    EXPECT_EQ(o.status, 0) << c.label << ": " << o.errors;
    EXPECT_EQ(fitLineOf(o.console), c.line) << c.label;
    Names expected{"song.musicxml"};
    // The output goes in front because the names are compared in order, and "(" sorts before ".":
    // "song(-4).musicxml" precedes "song.musicxml".
    if (!c.output.empty()) expected.insert(expected.begin(), c.output);
    EXPECT_EQ(folder.names(), expected) << c.label;
  }

  // A melody wider than the range fails, and nothing is written.
  writeFile(folder_ / "wide.musicxml", song(0, {"D3", "G5"}));
  // D3 is 50 and G5 is 79, a span of 29; alto runs from 53 to 74, a span of 21. Moving a melody
  // does not change its span, so no amount can help.
  const Outcome wide = run({"-q", "-fit", "alto", "wide.musicxml"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.errors, "notavo: wide.musicxml: spans D3-G5, 29 semitones; alto F3-D5 holds 21\n");
  EXPECT_EQ(folder_.names(), Names{"wide.musicxml"});
}

// The three parts are far enough apart in content that a wrong choice shows: the drums have no
// pitch to measure, and the voice and the bass need amounts of opposite sign.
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
  // Both runs below read this one file. Their outputs are named by amount, so neither overwrites
  // the other.
  writeFile(folder_ / "band.musicxml", band);
  const Outcome voice = run({"-q", "-fit", "C4-C5", "band.musicxml"});
  // C5-G5 has its middle at 75.5 and C4-C5 at 66, so -9 and -10 are equally near. From C major
  // they lead to E flat with three flats and D with two sharps, and the fewer signs win.
  EXPECT_EQ(voice.status, 0) << voice.errors;
  EXPECT_EQ(fitLineOf(voice.console), "Voice C5" + kDash + "G5 into C4" + kDash +
                                          "C5: -10, C major to D major, now D4" + kDash + "A4\n");
  // The first "bass" is the range and the second "Bass" the part's name. C2-G2 has its middle at
  // 39.5 and the bass range at 51.5, hence +12.
  const Outcome bass = run({"-q", "-fit", "bass", "-melody", "Bass", "band.musicxml"});
  EXPECT_EQ(bass.status, 0) << bass.errors;
  EXPECT_NE(bass.console.find("Bass C2" + kDash + "G2 into bass F2" + kDash + "D4: +12"),
            std::string::npos)
      << bass.console;
  EXPECT_EQ(folder_.names(), (Names{"band(-10).musicxml", "band(12).musicxml", "band.musicxml"}));

  // The name asked for matches no part, so the run fails and lists every part with its id, the
  // drums included, though they could not serve as a melody.
  const Outcome none = run({"-q", "-fit", "alto", "-melody", "Oboe", "band.musicxml"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors,
            "notavo: band.musicxml: no part is named \"Oboe\"; the parts are P1 \"Drums\", P2 "
            "\"Voice\", P3 \"Bass\"\n");
  // The refusal names the option and not the file, since the fault lies in the command line.
  const Outcome refused = run({"-melody", "Bass", "band.musicxml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: -melody: goes with -fit only (notavo -fit alto -melody Voice "
            "song.musicxml)\n");
}

// One folder holds the four outcomes side by side: moved down, left as it is, too wide, and moved
// up inside an archive.
TEST_F(FitEndToEnd, EachScoreOfAFolderGetsItsOwnAmount) {
  // writeFile() is given paths below songs, so the directory is made first.
  std::filesystem::create_directories(folder_ / "songs");
  // C5-G5 has its middle at 75.5 and alto at 63.5, hence -12 in the output's name.
  writeFile(folder_ / "songs/high.musicxml", song(0, {"C5", "G5"}));
  // G3-C5 lies inside F3-D5, so this score is counted as skipped and gets no output.
  writeFile(folder_ / "songs/fits.musicxml", song(0, {"G3", "C5"}));
  // C3-C6 spans 36 semitones against alto's 21: the one failure of the run.
  writeFile(folder_ / "songs/wide.musicxml", song(0, {"C3", "C6"}));
  // A compressed score names its music file in META-INF/container.xml. The notes C3-G3 have their
  // middle at 51.5 and need +12.
  writeZip(folder_ / "songs/low.mxl",
           {{"META-INF/container.xml",
             "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>"},
            {"s.xml", song(0, {"C3", "G3"})}});
  const Outcome o = run({"-q", "-j", "2", "-fit", "alto", "-o", "out", "songs"});
  // One score that fails makes the whole run end with 1, yet the others are still written, as the
  // list of files below shows.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: songs/wide.musicxml: spans C3-C6, 36 semitones; alto F3-D5 holds 21\n");
  // The summary is compared apart from the other messages, and 2 + 1 + 1 accounts for all 4
  // scores.
  EXPECT_EQ(summaryOf(o.errors), "notavo: 4 scores: 2 transposed, 1 failed, 1 skipped, ");
  // The outputs keep their place below the folder named on the command line, so they land in
  // out/songs. Neither fits.musicxml nor wide.musicxml leaves a file.
  EXPECT_EQ(filesBelow(folder_ / "out"),
            (Names{".notavo-outputs", "songs/high(-12).musicxml", "songs/low(12).mxl"}));
  // The archive must come out with both of its entries, the container and the score.
  ASSERT_EQ(readZip(folder_ / "out/songs/low(12).mxl").size(), 2u);

  // From a pipe: the output on standard output, the console on standard
  // error; a score that fits as it is comes out as it went in.
  const Outcome piped = run({"-q", "-fit", "alto", "-"}, song(0, {"C5", "G5"}));
  EXPECT_EQ(piped.status, 0) << piped.errors;
  // The input holds octave 5 only, so an octave 4 can come only from moving the notes down by 12.
  EXPECT_NE(piped.console.find("<octave>4</octave>"), std::string::npos);
  const std::string fits = song(0, {"G3", "C5"});
  const Outcome asItIs = run({"-q", "-fit", "alto", "-"}, fits);
  EXPECT_EQ(asItIs.status, 0) << asItIs.errors;
  // Equality to the byte also shows that no console text slipped into the score on standard
  // output.
  EXPECT_EQ(asItIs.console, fits);
}

// The clarinet has a <transpose> and the flute has none, so the written and the sounding span
// differ for one part and agree for the other.
TEST_F(FitEndToEnd, RangeTellsEachPartsNotesWithoutWritingAnything) {
  // A flute, and a B♭ clarinet written a tone above its sound.
  const std::string transpose =
      "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  // The flat in the clarinet's name is a character reference, so the expectations below also check
  // that it is decoded.
  writeFile(folder_ / "band.musicxml",
            score({{"P1", "Flute"}, {"P2", "Clarinet in B&#x266D;"}},
                  part("P1", -1, {"F4", "Bb5"}) + part("P2", 1, {"G3", "E5"}, transpose)));
  const Outcome text = run({"-range", "band.musicxml"});
  EXPECT_EQ(text.status, 0) << text.errors;
  // Written G3-E5 sounds two semitones lower, F3-D5, while the key told is the written one, G
  // major. The signs of the notes are in code page 932, but the part's name comes out in UTF-8.
  EXPECT_EQ(text.console, "band.musicxml P1 \"Flute\": F4" + kDash + "B" + kFlat +
                              "5, sounding F4" + kDash + "B" + kFlat + "5, F major, 2 notes\n" +
                              "band.musicxml P2 \"Clarinet in B\u266D\": G3" + kDash +
                              "E5, sounding F3" + kDash + "D5, G major, 2 notes\n");
  const Outcome json = run({"-range", "-json", "-fit", "alto", "band.musicxml"});
  EXPECT_EQ(json.status, 0) << json.errors;
  // In JSON a flat is a plain "b", as in "Bb5", without the console's signs. Only the melody, here
  // the first part, has a "fit": F4-B flat 5 has its middle at 73.5 against alto's 63.5, hence
  // -10. Each part is one object on one line.
  EXPECT_EQ(json.console,
            "{\"score\":\"band.musicxml\",\"part\":\"P1\",\"name\":\"Flute\",\"notes\":2,"
            "\"written\":[\"F4\",\"Bb5\"],\"sounding\":[\"F4\",\"Bb5\"],\"key\":\"F major\","
            "\"fit\":{\"range\":\"alto F3-D5\",\"amount\":-10,\"now\":[\"G3\",\"C5\"]}}\n"
            "{\"score\":\"band.musicxml\",\"part\":\"P2\",\"name\":\"Clarinet in B\u266D\","
            "\"notes\":2,\"written\":[\"G3\",\"E5\"],\"sounding\":[\"F3\",\"D5\"],"
            "\"key\":\"G major\"}\n");
  // With -for: each part as the horn would read it.
  const Outcome horn = run({"-range", "-for", "horn", "band.musicxml"});
  EXPECT_EQ(horn.status, 0) << horn.errors;
  // A horn in F sounds a fifth below what it reads, so 7 is added to the sounding notes. The
  // flute's F4-B flat 5 becomes C5-F6, and one note passes C6.
  EXPECT_NE(horn.console.find("2 notes; -for horn: C5" + kDash + "F6, 1 above its range F" +
                              kSharp + "2" + kDash + "C6\n"),
            std::string::npos)
      << horn.console;
  // The clarinet is measured from its sound, F3-D5, and not from its written notes: 7 up gives
  // C4-A5.
  EXPECT_NE(horn.console.find("-for horn: C4" + kDash + "A5, all in its range\n"),
            std::string::npos)
      << horn.console;
  // This covers the three runs above at once: the input is still the only file.
  EXPECT_EQ(folder_.names(), Names{"band.musicxml"});
  // From standard input too, on standard output.
  const Outcome piped = run({"-range", "-"}, readFile(folder_ / "band.musicxml"));
  EXPECT_EQ(piped.status, 0) << piped.errors;
  // The expected text is the earlier one with "band.musicxml", 13 characters, replaced by "-" at
  // the start of each line. It is cut after its first newline so that replace() can work at
  // position 0 of both lines.
  EXPECT_EQ(piped.console,
            text.console.substr(0, text.console.find('\n') + 1).replace(0, 13, "-") +
                text.console.substr(text.console.find('\n') + 1).replace(0, 13, "-"));
  const Outcome refused = run({"-json", "band.musicxml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: -json: goes with -range only (notavo -range -json song.musicxml)\n");
}

}  // namespace
}  // namespace notavo::testing

namespace notavo::testing {
namespace {

// A flute part with its names, instrument and program, in F major, from C4
// to B♭6; a note of its sound, and its first <attributes>.
const std::string kFlute =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
    "  <part-list>\n    <score-part id=\"P1\">\n      <part-name>Flute</part-name>\n"
    "      <part-abbreviation>Fl.</part-abbreviation>\n"
    "      <score-instrument id=\"P1-I1\"><instrument-name>Flute</instrument-name>"
    "</score-instrument>\n"
    "      <midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel>"
    "<midi-program>74</midi-program></midi-instrument>\n"
    "    </score-part>\n  </part-list>\n  <part id=\"P1\">\n    <measure number=\"1\">\n"
    "      <attributes>\n        <divisions>1</divisions>\n"
    "        <key><fifths>-1</fifths></key>\n        <clef><sign>G</sign><line>2</line></clef>\n"
    "      </attributes>\n"
    "      <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>\n"
    "      <note><pitch><step>B</step><alter>-1</alter><octave>6</octave></pitch>"
    "<duration>1</duration></note>\n"
    "    </measure>\n  </part>\n</score-partwise>\n";

// All the cases start from the same flute part, and for each one the names, the program, the key,
// the <transpose> and the notes must change together, or the part would no longer sound as the
// flute did.
TEST_F(FitEndToEnd, ForWritesAPartForAnInstrumentAtTheSameSound) {
  writeFile(folder_ / "flute.musicxml", kFlute);
  struct Case {
    // `instrument` is what the user types, full name or short; the file name in `output` carries
    // the instrument's short form.
    std::string instrument, output;
    // Three fields joined by "|": "Clarinet in B&#x266D;|Cl.|72" is the name, the abbreviation and
    // the program. The name is looked for twice, as part name and as instrument name.
    std::string names;      // part name, abbreviation, instrument name, program
    std::string transpose;  // as the output's first <attributes> holds it
    std::string notes;      // the two notes as written: C4 and B♭6 sounding
    std::string fifths;
    std::string warning;  // the console's, after the range
  };
  // The notes rise by as much as the instrument sounds below them. For the alto saxophone, 9
  // semitones turn C4 into A4 and B flat 6 into G7, and F major into D major, from -1 to 2 fifths.
  // The double bass moves by an octave and so keeps its key.
  const Case cases[] = {
      {"clarinet", "flute(clarinet).musicxml", "Clarinet in B&#x266D;|Cl.|72",
       "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>", "D4 C7", "1", ""},
      {"Alto Saxophone", "flute(alto-sax).musicxml", "Alto Saxophone in E&#x266D;|A. Sax.|66",
       "<transpose><diatonic>-5</diatonic><chromatic>-9</chromatic></transpose>", "A4 G7", "2",
       "Alto Saxophone in E" + kFlat + ": 1 note above its range, highest G7, range B" + kFlat +
           "3" + kDash + "F6\n"},
      {"horn in F", "flute(horn).musicxml", "Horn in F|Hn.|61",
       "<transpose><diatonic>-4</diatonic><chromatic>-7</chromatic></transpose>", "G4 F7", "0",
       "Horn in F: 1 note above its range, highest F7, range F" + kSharp + "2" + kDash + "C6\n"},
      {"double bass", "flute(double-bass).musicxml", "Contrabass|Cb.|44",
       "<transpose><chromatic>0</chromatic><octave-change>-1</octave-change></transpose>", "C5 Bb7",
       "-1",
       "Contrabass: 1 note above its range, highest B" + kFlat + "7, range E2" + kDash + "G5\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run({"-q", "-for", c.instrument, "flute.musicxml"});
    EXPECT_EQ(o.status, 0) << c.instrument << ": " << o.errors;
    // Everything up to the range is skipped: `after` is the start of the line that follows the
    // heading and the one line of the range. What is left must be the warning and nothing more, so
    // an empty `warning` demands that the console end there.
    const std::size_t range = o.console.find("--- RANGE ---\n");
    ASSERT_NE(range, std::string::npos) << c.instrument;
    const std::size_t after = o.console.find('\n', o.console.find('\n', range) + 1) + 1;
    EXPECT_EQ(o.console.substr(after), c.warning) << c.instrument;
    const std::string out = readFile(folder_ / c.output);
    const auto holds = [&](const std::string& text) { return out.find(text) != std::string::npos; };
    std::string names = c.names;
    const std::string name = names.substr(0, names.find('|'));
    // Once the name and its bar are erased, `names` holds "Cl.|72", which the checks below split
    // at the remaining bar.
    names.erase(0, names.find('|') + 1);
    EXPECT_TRUE(holds("<part-name>" + name + "</part-name>")) << c.instrument;
    EXPECT_TRUE(holds("<instrument-name>" + name + "</instrument-name>")) << c.instrument;
    EXPECT_TRUE(
        holds("<part-abbreviation>" + names.substr(0, names.find('|')) + "</part-abbreviation>"))
        << c.instrument;
    EXPECT_TRUE(holds("<midi-program>" + names.substr(names.find('|') + 1) + "</midi-program>"))
        << c.instrument;
    // The spaces before and the closing tag after pin the place too: <transpose> stands last in
    // <attributes>, indented like its neighbours.
    EXPECT_TRUE(holds("        " + c.transpose + "\n      </attributes>")) << c.instrument;
    EXPECT_TRUE(holds("<fifths>" + c.fifths + "</fifths>")) << c.instrument;
    // The notes as the instrument reads them: their sound is the flute's.
    std::string written;
    // Reads the notes back by fixed offsets. "<step>" is 6 characters, so the letter is at +6;
    // "<step>B</step>" is 14, so an <alter> can start only at +14 and its value at +21. A "-"
    // there means a flat, and anything else is taken as a sharp. The step of `at` by one keeps
    // find() from meeting the same tag again.
    for (std::size_t at = 0; (at = out.find("<step>", at)) != std::string::npos; ++at) {
      written += (written.empty() ? "" : " ") + out.substr(at + 6, 1);
      const std::size_t octave = out.find("<octave>", at);
      if (out.compare(at + 14, 7, "<alter>") == 0) written += out[at + 21] == '-' ? "b" : "#";
      written += out.substr(octave + 8, 1);
    }
    EXPECT_EQ(written, c.notes) << c.instrument;
  }

  // A part written for one instrument is written again for another: its
  // <transpose> gives way to the new one.
  const Outcome again = run({"-q", "-for", "alto-sax", "flute(clarinet).musicxml"});
  EXPECT_EQ(again.status, 0) << again.errors;
  // Both files come from the loop above, which must have run first. Equal bytes mean that nothing
  // of the clarinet is left: going by way of it gives the same part as going straight from the
  // flute.
  EXPECT_EQ(readFile(folder_ / "flute(clarinet)(alto-sax).musicxml"),
            readFile(folder_ / "flute(alto-sax).musicxml"));
}

TEST_F(FitEndToEnd, ForGivesAPartWithoutAttributesBeforeItsFirstNoteTheInstrumentsTranspose) {
  // Its notes are written for the clarinet; a player must read them so.
  const std::string flute =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
      "  <part-list>\n    <score-part id=\"P1\"><part-name>Flute</part-name></score-part>\n"
      "  </part-list>\n  <part id=\"P1\">\n    <measure number=\"1\">\n"
      "      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note>\n"
      "LATER"
      "      <note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration></note>\n"
      "    </measure>\n  </part>\n</score-partwise>\n";
  // The order of the replacements matters. The D is replaced before the C, because `c5` may itself
  // be a D5: with the C done first, the search for D5 would find that new note. The count 32 is
  // the length of "<step>D</step><octave>5</octave>", and 5 that of LATER.
  const auto with = [&](const std::string& later, const std::string& c5, const std::string& d5) {
    std::string text = flute;
    text.replace(text.find("LATER"), 5, later);
    text.replace(text.find("<step>D</step><octave>5</octave>"), 32, d5);
    text.replace(text.find("<step>C</step><octave>5</octave>"), 32, c5);
    return text;
  };
  const std::string transpose =
      "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  const std::string clarinet = "<part-name>Clarinet in B&#x266D;</part-name>";
  // Two shapes of the part: no <attributes> at all, and one that comes only after the first note,
  // too late to tell how that note is to be read.
  for (const std::string later :
       {"", "      <attributes><divisions>1</divisions></attributes>\n"}) {
    writeFile(folder_ / "flute.musicxml",
              with(later, "<step>C</step><octave>5</octave>", "<step>D</step><octave>5</octave>"));
    const Outcome o = run({"-q", "-for", "clarinet", "flute.musicxml"});
    EXPECT_EQ(o.status, 0) << o.errors;
    // The expected file is built from the input by the changes that are due: C5 and D5 go up a
    // tone to D5 and E5, the part's name changes (28 characters are replaced), and a new
    // <attributes> goes in before the first note. The later <attributes> stays as written, and no
    // key is added where the part had none.
    std::string expected =
        with(later, "<step>D</step><octave>5</octave>", "<step>E</step><octave>5</octave>");
    expected.replace(expected.find("<part-name>Flute</part-name>"), 28, clarinet);
    expected.insert(expected.find("      <note>"),
                    "      <attributes>" + transpose + "</attributes>\n");
    EXPECT_EQ(readFile(folder_ / "flute(clarinet).musicxml"), expected) << later;
  }
}

TEST_F(FitEndToEnd, ForNeedsThePartOfAScoreOfSeveral) {
  const std::string duet = score({{"P1", "Flute"}, {"P2", "Oboe"}},
                                 part("P1", 0, {"C5", "D5"}) + part("P2", 0, {"E4", "F4"}));
  writeFile(folder_ / "duet.musicxml", duet);
  const Outcome refused = run({"-q", "-for", "clarinet", "duet.musicxml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: duet.musicxml: the score has several parts: name the one for the instrument "
            "with -part; the parts are P1 \"Flute\", P2 \"Oboe\"\n");
  // The refusal came before any output was made.
  EXPECT_EQ(folder_.names(), Names{"duet.musicxml"});
  // The oboe written for the clarinet; the flute stays byte for byte.
  const Outcome o = run({"-q", "-for", "clarinet", "-part", "Oboe", "duet.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  const std::string out = readFile(folder_ / "duet(clarinet,Oboe).musicxml");
  // The text before the second part includes the part list, so Oboe must be gone from the names
  // there.
  EXPECT_EQ(out.substr(0, out.find("  <part id=\"P2\">")).find("Oboe"), std::string::npos);
  // The slice starts at the first part and has the length of its original text, so one changed
  // byte in it fails the test.
  EXPECT_EQ(out.substr(out.find("  <part id=\"P1\">"), part("P1", 0, {"C5", "D5"}).size()),
            part("P1", 0, {"C5", "D5"}));
  // The oboe's E4 goes up a tone and becomes F sharp 4.
  EXPECT_NE(out.find("<step>F</step><alter>1</alter><octave>4</octave>"), std::string::npos);
  // The instrument is looked up before the parts matter: this run gives no -part either, yet the
  // message is about the instrument.
  const Outcome unknown = run({"-for", "kazoo", "duet.musicxml"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.errors,
            "notavo: -for: not an instrument of the table (notavo -h lists them: clarinet, "
            "alto-sax, horn...)\n");
}

}  // namespace
}  // namespace notavo::testing
