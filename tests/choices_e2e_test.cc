// End-to-end for a musician's choices: -diatonic, -concert and -written,
// -part, and the combinations the command line refuses, judged by console
// bytes, exit status, output bytes and the files left.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

// A B flat clarinet written in D major beside a flute in C, a line a tag.
std::string band(const std::string& head, const std::string& clarinetKey,
                 const std::string& transpose, const std::string& clarinetNote) {
  // The four arguments fill the only places where the written and the concert score differ. They
  // are joined as given, so each block must bring its own indentation and final newline, or the
  // byte comparisons in the tests fail.
  return "<score-partwise version=\"4.0\">\n" + head +
         "  <part-list>\n"
         "    <score-part id=\"P1\">\n      <part-name>Flute</part-name>\n    </score-part>\n"
         "    <score-part id=\"P2\">\n      <part-name>Clarinet in Bb</part-name>\n"
         "      <part-abbreviation>Cl.</part-abbreviation>\n    </score-part>\n"
         "  </part-list>\n"
         "  <part id=\"P1\">\n    <measure number=\"1\">\n"
         "      <attributes>\n        <key>\n          <fifths>0</fifths>\n        </key>\n"
         "      </attributes>\n"
         "      <note>\n        <pitch>\n          <step>C</step>\n          <octave>5</octave>\n"
         "        </pitch>\n      </note>\n    </measure>\n  </part>\n"
         "  <part id=\"P2\">\n    <measure number=\"1\">\n"
         "      <attributes>\n        <key>\n          <fifths>" +
         clarinetKey + "</fifths>\n        </key>\n" + transpose + "      </attributes>\n" +
         clarinetNote + "    </measure>\n  </part>\n</score-partwise>\n";
}
// Written F sharp 4 with a chromatic transposition of -2 sounds as E 4: in the numbering of the
// trace, 4 * 12 + 6 = 54 becomes 52.
const std::string kWritten =
    band("", "2",
         "        <transpose>\n          <diatonic>-1</diatonic>\n"
         "          <chromatic>-2</chromatic>\n        </transpose>\n",
         "      <note>\n        <pitch>\n          <step>F</step>\n          <alter>1</alter>\n"
         "          <octave>4</octave>\n        </pitch>\n      </note>\n");
// Two semitones below D major is C major, so 2 fifths become 0. The transposition is kept in the
// for-part block, which is where -written looks for it.
const std::string kConcert =
    band("  <defaults>\n    <concert-score/>\n  </defaults>\n", "0",
         "        <for-part>\n          <part-transpose>\n            <diatonic>-1</diatonic>\n"
         "            <chromatic>-2</chromatic>\n          </part-transpose>\n"
         "        </for-part>\n",
         "      <note>\n        <pitch>\n          <step>E</step>\n"
         "          <octave>4</octave>\n        </pitch>\n      </note>\n");

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// cannot see the outputs of another.
class ChoicesEndToEnd : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  TempFolder folder_;
};

TEST_F(ChoicesEndToEnd, ChoicesThatCannotGoTogetherAreRefusedBeforeAnyFileIsTouched) {
  // The score is present and readable, so a refusal can only come from the options and not from a
  // missing file.
  writeFile(folder_ / "band.musicxml", kWritten);
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string steps =
      "notavo: -diatonic: a number of letter steps other than 0 must follow (-diatonic 2, "
      "-diatonic -3)\n";
  const std::string diatonicAndOthers =
      "notavo: -diatonic: -diatonic cannot be given with -key, -to, -by, -concert or -written\n";
  // Conflicting options come in both orders, and the message stays the same: -diatonic is the one
  // blamed even where -by or -concert is typed first. The elements are spelled Case{...} because
  // the loop has to deduce the list's element type from them.
  for (const Case& c : {
           Case{{"-diatonic", "0", "band.musicxml"}, steps},
           Case{{"-diatonic", "2x", "band.musicxml"}, steps},
           Case{{"band.musicxml", "-diatonic"}, steps},
           Case{{"-diatonic", "2", "-key", "3", "band.musicxml"}, diatonicAndOthers},
           Case{{"-diatonic", "2", "-to", "D", "band.musicxml"}, diatonicAndOthers},
           Case{{"-by", "M3", "-diatonic", "2", "band.musicxml"}, diatonicAndOthers},
           Case{{"-concert", "-diatonic", "2", "band.musicxml"}, diatonicAndOthers},
           Case{{"-concert", "-written", "band.musicxml"},
                "notavo: -concert: -concert and -written cannot be given together\n"},
           Case{{"-concert", "-part", "P2", "band.musicxml"},
                "notavo: -part: -concert and -written turn a whole score: they cannot be given "
                "with -part (to write one part at another pitch, use -for)\n"},
           Case{{"-part", "P2", "-written", "band.musicxml"},
                "notavo: -part: -concert and -written turn a whole score: they cannot be given "
                "with -part (to write one part at another pitch, use -for)\n"},
           Case{{"band.musicxml", "-part"},
                "notavo: -part: a part's id, name or abbreviation must follow (-part P2, -part "
                "Clarinet)\n"},
       }) {
    // An answer waits on standard input, so a run that wrongly went on to ask for an amount would
    // get one and could write an output, which the folder check below would show.
    const Outcome o = run(c.arguments, "3\n");
    // Index 1 needs at least two arguments in a case; a new case with a single one would read past
    // the end.
    EXPECT_EQ(o.status, 1) << c.arguments[1];
    EXPECT_EQ(o.errors, c.errors) << c.arguments[1];
    EXPECT_EQ(folder_.names(), (Names{"band.musicxml"})) << c.arguments[1];
  }
}

TEST_F(ChoicesEndToEnd, ConcertAndBackGiveTheScoreAsItWas) {
  writeFile(folder_ / "band.musicxml", kWritten);
  const Outcome concert = run({"-concert", "band.musicxml"});
  // The score is argument 2 because the option is counted too. The range covers the notes before
  // the move: 54 is the clarinet's written F sharp, although it comes out as E.
  EXPECT_EQ(concert.status, 0) << concert.errors;
  // No amount is asked for; the trace shows every note, the flute's unmoved.
  EXPECT_EQ(concert.console, fileArgumentLine(2, "band.musicxml") +
                                 nameLines("band.musicxml", "band", "band(concert).musicxml") +
                                 "----- measure 1 ------\n(60) 5 C  - 5 C \n"
                                 "----- measure 1 ------\n(54) 4 F+ - 4 E \n"
                                 "--- RANGE ---\n4 F+ 54 - 5 C  60\n");
  EXPECT_EQ(readFile(folder_ / "band(concert).musicxml"), kConcert);
  // This reads the output of the run above, so the order of the two runs matters. The new suffix
  // goes behind the old one.
  const Outcome written = run({"-written", "band(concert).musicxml"});
  EXPECT_EQ(written.status, 0) << written.errors;
  EXPECT_EQ(readFile(folder_ / "band(concert)(written).musicxml"), kWritten);
  // With an amount, named by both; a compressed score alike.
  EXPECT_EQ(run({"-concert", "-key", "2", "band.musicxml"}).status, 0);
  EXPECT_TRUE(exists(folder_ / "band(concert,2).musicxml"));
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>";
  // The container goes in first and the score second; index 1 below relies on the output archive
  // keeping that order.
  writeZip(folder_ / "band.mxl", {{"META-INF/container.xml", container}, {"score.xml", kWritten}});
  EXPECT_EQ(run({"-concert", "band.mxl"}).status, 0);
  const std::vector<ReadEntry> entries = readZip(folder_ / "band(concert).mxl");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].bytes, kConcert);
}

TEST_F(ChoicesEndToEnd, AScoreWithNothingToTurnFailsAndLeavesNothing) {
  writeFile(folder_ / "band.musicxml", kWritten);
  writeFile(folder_ / "concert.musicxml", kConcert);
  // Each score of the batch on its own: the one turned is written.
  const Outcome o = run({"-concert", "concert.musicxml", "band.musicxml"});
  // One score that cannot be turned makes the whole run exit with 1, even though the other one is
  // written.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: concert.musicxml: nothing to move: no part is written for a transposing "
            "instrument (<transpose>)\n");
  // The expected names stand in byte order, where '(' comes before '.'. The parentheses around
  // Names keep the macro from splitting its arguments at the commas in the braces.
  EXPECT_EQ(folder_.names(),
            (Names{"band(concert).musicxml", "band.musicxml", "concert.musicxml"}));
  // This score has an ordinary transposition but no for-part block, so there is nothing to
  // restore. A run of one score prints no summary, hence the comparison with the whole error text.
  const Outcome back = run({"-written", "band.musicxml"});
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.errors,
            "notavo: band.musicxml: nothing to move: no part has a concert-pitch transposition "
            "to put back (<for-part>)\n");
}

TEST_F(ChoicesEndToEnd, DiatonicAndPartsNameTheirOutputs) {
  writeFile(folder_ / "band.musicxml", kWritten);
  // The clarinet alone, by its abbreviation, up a third within D major.
  const Outcome o = run({"-diatonic", "2", "-part", "cl.", "band.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  const std::string moved = readFile(folder_ / "band(diatonic2,cl.).musicxml");
  std::string expected = kWritten;
  // Two letter steps up from F are G and A. The search runs from the end because the clarinet is
  // the last part.
  expected.replace(expected.rfind("<step>F</step>"), 14, "<step>A</step>");
  // D major sharpens only F and C, so A needs no alter element. Its whole line goes: 10 spaces, 16
  // characters of markup and the newline, 27 in all.
  expected.erase(expected.rfind("          <alter>1</alter>\n"), 27);
  EXPECT_EQ(moved, expected);
  // A name that matches no part says which parts there are.
  const Outcome none = run({"-key", "2", "-part", "Oboe", "band.musicxml"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors,
            "notavo: band.musicxml: no part is named \"Oboe\"; the parts are P1 \"Flute\", P2 "
            "\"Clarinet in Bb\" (Cl.)\n");
  EXPECT_FALSE(exists(folder_ / "band(2,Oboe).musicxml"));
}

// (Windows shows the names in code page 932, which has no ä.)
#if !defined(_WIN32)
TEST_F(ChoicesEndToEnd, APartIsNamedAsTypedInAnyCaseAndScriptAndPassedOverWhereAScoreLacksIt) {
  // A piano's lower staff named in German over two lines.
  std::string piano = kWritten;
  piano.replace(piano.find("Clarinet in Bb"), 14, "Klavier\n        B\xC3\xA4sse");
  writeFile(folder_ / "piano.musicxml", piano);
  // One typed space matches the line break and eight spaces in the score, and a capital letter
  // outside ASCII (C3 84) matches its small form (C3 A4).
  const Outcome o = run({"-key", "2", "-part", "KLAVIER B\xC3\x84SSE", "piano.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The space becomes one underscore and the two-byte letter becomes two, one for each byte.
  EXPECT_TRUE(exists(folder_ / "piano(2,KLAVIER_B__SSE).musicxml"));
  // A name that matches none shows the names as written, each on one line.
  const Outcome none = run({"-key", "2", "-part", "Oboe", "piano.musicxml"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors,
            "notavo: piano.musicxml: no part is named \"Oboe\"; the parts are P1 \"Flute\", P2 "
            "\"Klavier B\xC3\xA4sse\" (Cl.)\n");
  // In a run of several, a score without the part is passed over.
  std::filesystem::create_directory(folder_ / "band");
  writeFile(folder_ / "band/a.musicxml", piano);
  writeFile(folder_ / "band/b.musicxml", kWritten);
  // The accented letter is typed directly here but expected as C3 A4 below, so this source file
  // must stay in UTF-8.
  const Outcome run2 = run({"-q", "-j", "1", "-key", "2", "-part", "Klavier Bässe", "band"});
  EXPECT_EQ(run2.status, 0) << run2.errors;
  EXPECT_EQ(withoutSummary(run2.errors),
            "notavo: band/b.musicxml: passed over: no part is named \"Klavier B\xC3\xA4sse\"; the "
            "parts are P1 \"Flute\", P2 \"Clarinet in Bb\" (Cl.)\n");
  EXPECT_EQ(summaryOf(run2.errors), "notavo: 2 scores: 1 transposed, 0 failed, 1 skipped, ");
  EXPECT_TRUE(exists(folder_ / "band/a(2,Klavier_B__sse).musicxml"));
  EXPECT_FALSE(exists(folder_ / "band/b(2,Klavier_B__sse).musicxml"));
  // The run fails when no score has it (the output made above is passed
  // over as notavo's own).
  const Outcome run3 = run({"-q", "-key", "2", "-part", "Oboe", "band"});
  EXPECT_EQ(run3.status, 1);
  EXPECT_NE(run3.errors.find("notavo: -part: no score of the run has the parts asked for\n"),
            std::string::npos)
      << run3.errors;
  // The 3 skipped are the two scores without an oboe and the output of the run before, which is
  // not counted among the 2 scores.
  EXPECT_EQ(summaryOf(run3.errors),
            "notavo: 2 scores: 0 transposed, 0 failed, 3 skipped, 1 other failure, ");
}
#endif

#if !defined(_WIN32)
TEST_F(ChoicesEndToEnd, APartIsChosenInAScoreThatCanBeReadOnlyOnce) {
  const std::string fifo = folder_ / "band.musicxml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Invocation invocation =
      invocationOf({"-key", "1", "-part", "P1", "band.musicxml"}, "", folder_.path());
  // Opening a FIFO for writing waits until a reader opens it, so writing before the program starts
  // would hang the test. The lambda holds fifo by reference, which works because fifo outlives the
  // run.
  invocation.whileRunning = [&](int) { writeFile(fifo, kWritten); };
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  std::string expected = kWritten;
  // The flute comes first, so a search from the start finds its note. One semitone above C is C
  // sharp: the step stays and an alter line is added, while the key is expected to stay at 0.
  expected.replace(expected.find("<step>C</step>"), 14,
                   "<step>C</step>\n          <alter>1</alter>");
  EXPECT_EQ(readFile(folder_ / "band(1,P1).musicxml"), expected);
}
#endif

}  // namespace
}  // namespace notavo::testing
