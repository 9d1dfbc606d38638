// End-to-end for a musician's transposition: -full and -to from the command
// line, judged by console bytes, exit status, output bytes and the files left.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>

#include <csignal>
#endif

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

// A score in E minor (F sharp, then A), and what it becomes a semitone up
// (F minor: G, then B flat).
const std::string kEMinor =
    "<score-partwise>\n  <part id=\"P1\">\n    <measure number=\"1\">\n"
    "      <attributes><key><fifths>1</fifths><mode>minor</mode></key></attributes>\n"
    "      <note>\n        <pitch>\n          <step>F</step>\n          <alter>1</alter>\n"
    "          <octave>4</octave>\n        </pitch>\n      </note>\n"
    "      <note>\n        <pitch>\n          <step>A</step>\n"
    "          <octave>4</octave>\n        </pitch>\n      </note>\n"
    "    </measure>\n  </part>\n</score-partwise>\n";
// In a key of four flats A moves to B flat, not A sharp. The layout counts as well: the F's
// <alter> line vanishes whole, and the new one of the B stands on its own line with the same
// indent.
const std::string kFMinor =
    "<score-partwise>\n  <part id=\"P1\">\n    <measure number=\"1\">\n"
    "      <attributes><key><fifths>-4</fifths><mode>minor</mode></key></attributes>\n"
    "      <note>\n        <pitch>\n          <step>G</step>\n"
    "          <octave>4</octave>\n        </pitch>\n      </note>\n"
    "      <note>\n        <pitch>\n          <step>B</step>\n          <alter>-1</alter>\n"
    "          <octave>4</octave>\n        </pitch>\n      </note>\n"
    "    </measure>\n  </part>\n</score-partwise>\n";
// The number in brackets belongs to the note before the move and is twelve times the octave plus
// the step: F sharp 4 is 4 * 12 + 6 = 54. "+" stands for a sharp and "-" for a flat. The range
// also tells the notes as they were, not as they become.
const std::string kTraceUpASemitone =
    "----- measure 1 ------\n(54) 4 F+ - 4 G \n(57) 4 A  - 4 B-\n"
    "--- RANGE ---\n4 F+ 54 - 4 A  57\n";

// Each test has a fresh folder, so the lists of names below can be exact.
class FullEndToEnd : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  TempFolder folder_;
};

TEST_F(FullEndToEnd, FullMovesTheKeyAndSpellsInItWithThePlainConsole) {
  writeFile(folder_ / "song.musicxml", kEMinor);
  const Outcome o = run({"-full", "-key", "1", "song.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The 4 is the place of the file among the arguments, counted from 1. The runs with -to and -by
  // below pass 3 and expect no "key=" line.
  EXPECT_EQ(o.console, "key= 1\n" + fileArgumentLine(4, "song.musicxml") +
                           nameLines("song.musicxml", "song", "song(1).musicxml") +
                           kTraceUpASemitone);
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), kFMinor);
  EXPECT_EQ(folder_.names(), (Names{"song(1).musicxml", "song.musicxml"}));
}

TEST_F(FullEndToEnd, WhatIsLetPassIsWarnedOnceAKindWithItsLineAndTheRunSucceeds) {
  // Moved by -2, fret 0 would become -2, which does not exist.
  const std::string fret = "<notations><technical><fret>0</fret></technical></notations>";
  writeFile(folder_ / "song.musicxml",
            "<score-partwise><part id=\"P1\"><measure number=\"1\">\n"
            "<harmony><root><root-step text=\"Do\">C</root-step></root></harmony>\n"
            "<note><pitch><step>E</step><octave>4</octave></pitch>" +
                fret +
                "</note>\n"
                "<note><pitch><step>G</step><octave>4</octave></pitch>" +
                fret +
                "</note>\n"
                "</measure></part></score-partwise>\n");
  const Outcome o = run({"-full", "-key", "-2", "song.musicxml"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors,
            "notavo: song.musicxml:2: warning: a chord's printed name (text) cannot be read, so "
            "it is dropped and the moved step is printed\n"
            "notavo: song.musicxml:3: warning: a <fret> off a tablature staff would fall below 0 "
            "and is left as written\n");
  EXPECT_TRUE(exists(folder_ / "song(-2).musicxml"));
}

TEST_F(FullEndToEnd, FullAsksForTheAmountLikePlainMode) {
  writeFile(folder_ / "song.musicxml", kEMinor);
  // The amount is read from standard input when no -key is given. Here -full comes after the file,
  // so the order of the two does not matter.
  const Outcome o = run({"song.musicxml", "-full"}, "1\n");
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), kFMinor);
}

TEST_F(FullEndToEnd, ToNamesTheNewTonicAndTheOutputCarriesTheAmount) {
  // From E minor to F minor; the mode comes from the key, so "-to F" means F
  // minor, a semitone up.
  writeFile(folder_ / "song.musicxml", kEMinor);
  const Outcome o = run({"-to", "F", "song.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The name of the output holds the amount that was worked out, 1, and not the tonic that was
  // asked for.
  EXPECT_EQ(o.console, fileArgumentLine(3, "song.musicxml") +
                           nameLines("song.musicxml", "song", "song(1).musicxml") +
                           kTraceUpASemitone);
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), kFMinor);

  // E sharp minor would take eight sharps: its twin F minor is written.
  const Outcome sharp = run({"-to", "E#", "song.musicxml"});
  EXPECT_EQ(sharp.status, 0) << sharp.errors;
  // E sharp minor lies 1 + 7 = 8 fifths up, one more than a key signature holds; F minor, at -4,
  // sounds the same.
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), kFMinor);

  // A sign asks for the way: F minor below (11 down), E minor an octave up
  // or down; the nearer way to B minor is down a fourth, +B up a fifth.
  for (const auto& [tonic, output] :
       std::vector<std::pair<std::string, std::string>>{{"-F", "song(-11).musicxml"},
                                                        {"+E", "song(12).musicxml"},
                                                        {"-E", "song(-12).musicxml"},
                                                        {"B", "song(-5).musicxml"},
                                                        {"+B", "song(7).musicxml"}}) {
    // The outputs differ in their amounts, so one folder can hold them all. A sign with the tonic
    // the score already has means a whole octave, 12, and not 0.
    const Outcome way = run({"-q", "-to", tonic, "song.musicxml"});
    EXPECT_EQ(way.status, 0) << tonic << ": " << way.errors;
    EXPECT_TRUE(exists(folder_ / output)) << tonic;
  }
  // Eleven down from F sharp 4 and A4 gives G3 and B flat 3: the F minor score with both octaves
  // one lower. The second position is looked up in the unchanged kFMinor and still fits the copy,
  // because the first replacement keeps the length, 9 characters for 9.
  EXPECT_EQ(readFile(folder_ / "song(-11).musicxml"),
            std::string(kFMinor)
                .replace(kFMinor.find("<octave>4"), 9, "<octave>3")
                .replace(kFMinor.rfind("<octave>4"), 9, "<octave>3"));
}

TEST_F(FullEndToEnd, ByMovesByTheIntervalNamedAndNamesTheOutputByIt) {
  writeFile(folder_ / "song.musicxml", kEMinor);
  const Outcome o = run({"-by", "m2", "song.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The console is the same as for an amount of 1, except that the output's name carries the
  // interval as it was typed.
  EXPECT_EQ(o.console, fileArgumentLine(3, "song.musicxml") +
                           nameLines("song.musicxml", "song", "song(m2).musicxml") +
                           kTraceUpASemitone);
  EXPECT_EQ(readFile(folder_ / "song(m2).musicxml"), kFMinor);
  // An augmented unison would give E sharp minor, eight sharps, which cannot
  // be written: its twin F minor is.
  const Outcome unison = run({"-by", "+A1", "song.musicxml"});
  EXPECT_EQ(unison.status, 0) << unison.errors;
  // The sign only gives the direction and is left out of the name: +A1 writes song(A1).
  EXPECT_EQ(readFile(folder_ / "song(A1).musicxml"), kFMinor);
  // Names that are no interval, and -by with -key or -to, touch no file.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-by", "P3", "song.musicxml"},
        std::vector<std::string>{"song.musicxml", "-by"},
        std::vector<std::string>{"-key", "2", "-by", "M3", "song.musicxml"},
        std::vector<std::string>{"-to", "G", "-by", "M3", "song.musicxml"}}) {
    // The input would answer a prompt for the amount. If the refusal came too late, the run could
    // go on and write a file, which the list of names after the loop would show.
    const Outcome refused = run(arguments, "3\n");
    EXPECT_EQ(refused.status, 1) << arguments[1];
    // The reasons differ from case to case, so only the start, which names the option, is
    // compared.
    EXPECT_TRUE(refused.errors.starts_with("notavo: -by: ")) << refused.errors;
  }
  EXPECT_EQ(folder_.names(), (Names{"song(A1).musicxml", "song(m2).musicxml", "song.musicxml"}));
}

// Wrong notes, a note left out and a clash with -key are all faults of the command line, so the
// score must not be touched in any case.
TEST_F(FullEndToEnd, AnythingButANoteAfterToIsRefusedBeforeAnyFileIsTouched) {
  writeFile(folder_ / "song.musicxml", kEMinor);
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // The limits of a note name, one case each: a letter past G, two signs before it, three sharps
  // after it. Then -to as the last argument, and -to together with -key.
  for (const Case& c : {
           Case{{"-to", "H", "song.musicxml"},
                "notavo: -to: not a note name: a letter from A to G, then # or b at most "
                "twice, a + or - before it for up or down (-to Eb, -to +Eb)\n"},
           Case{{"-to", "++C", "song.musicxml"},
                "notavo: -to: not a note name: a letter from A to G, then # or b at most "
                "twice, a + or - before it for up or down (-to Eb, -to +Eb)\n"},
           Case{{"-to", "C###", "song.musicxml"},
                "notavo: -to: not a note name: a letter from A to G, then # or b at most "
                "twice, a + or - before it for up or down (-to Eb, -to +Eb)\n"},
           Case{{"song.musicxml", "-to"}, "notavo: -to: a note name must follow (-to Eb)\n"},
           Case{{"-key", "2", "-to", "D", "song.musicxml"},
                "notavo: -to: -key and -to cannot be given together\n"},
       }) {
    const Outcome o = run(c.arguments, "3\n");
    EXPECT_EQ(o.status, 1) << c.arguments[1];
    EXPECT_EQ(o.errors, c.errors) << c.arguments[1];
    // These bytes are a piece of the prompt for the amount. The runs go without -q, and an answer
    // of 3 stands ready on standard input, so a prompt would show here.
    EXPECT_EQ(o.console.find("key\x8ew\x92\xe8"), std::string::npos) << "no prompt";
    EXPECT_EQ(folder_.names(), (Names{"song.musicxml"})) << c.arguments[1];
  }
}

TEST_F(FullEndToEnd, ToReadsTheKeyOfACompressedScore) {
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>";
  // The score is the second entry, which is why entries[1] is read below.
  writeZip(folder_ / "song.mxl", {{"META-INF/container.xml", container}, {"score.xml", kEMinor}});
  const Outcome o = run({"-to", "Gb", "song.mxl"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // E up to G flat is two semitones, and the output stays a compressed score with the amount in
  // its name.
  EXPECT_EQ(folder_.names(), (Names{"song(2).mxl", "song.mxl"}));
  const std::vector<ReadEntry> entries = readZip(folder_ / "song(2).mxl");
  // This must stop the test if it fails, since entries[1] is read next.
  ASSERT_EQ(entries.size(), 2u);
  // G flat minor would take nine flats: F sharp minor is written.
  EXPECT_NE(entries[1].bytes.find("<fifths>3</fifths>"), std::string::npos) << entries[1].bytes;
}

#if !defined(_WIN32)
// Finding the key takes one reading and transposing another, but a pipe gives its bytes only once.
// The result must still be the same as from a plain file.
TEST_F(FullEndToEnd, ToReadsTheKeyOfAScoreThatCanBeReadOnlyOnce) {
  // From a pipe the score is kept as far as its key, then given again.
  const std::string fifo = folder_ / "song.musicxml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Invocation invocation = invocationOf({"-to", "F", "song.musicxml"}, "", folder_.path());
  // The score is written while notavo runs, because opening a FIFO for writing waits until someone
  // opens it for reading. Written beforehand, it would block the test for good.
  invocation.whileRunning = [&](int) { writeFile(fifo, kEMinor); };
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.console, fileArgumentLine(3, "song.musicxml") +
                           nameLines("song.musicxml", "song", "song(1).musicxml") +
                           kTraceUpASemitone);
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), kFMinor);
}

TEST_F(FullEndToEnd, ToRefusesAPipedScoreWhoseKeyIsTooFarIn) {
  const std::string fifo = folder_ / "song.musicxml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Invocation invocation = invocationOf({"-to", "F", "song.musicxml"}, "", folder_.path());
  // notavo stops reading once it gives up: the rest of the write fails.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  invocation.whileRunning = [&](int) {
    // The spaces are 17 MiB, so the key lies past the 16 MiB that the message names. White space
    // between elements leaves the score well formed, so distance alone is the cause of the
    // refusal.
    writeFile(fifo, "<score-partwise>" + std::string(17 << 20, ' ') + kEMinor);
  };
  const Outcome o = runNotavo(invocation);
  // The handler belongs to the whole process, so it is put back for the tests that follow.
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors,
            "notavo: song.musicxml: a musician's transposition found the keys it needs nowhere "
            "in the first 16 MiB of a score read from a pipe\n");
  // The FIFO itself is the one name left: no output, not even a partial one.
  EXPECT_EQ(folder_.names(), (Names{"song.musicxml"}));
}
#endif

}  // namespace
}  // namespace notavo::testing
