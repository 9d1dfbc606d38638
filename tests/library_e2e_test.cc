// End-to-end for libraries of scores: folders, an output folder, several
// scores at once, quiet runs, the progress line and standard input and
// output, judged by console bytes, exit status and the files left.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

// A score of one note, A4, and the same a minor third up.
std::string scoreOf(const std::string& step) {
  return "<score-partwise>\n  <part id=\"P1\">\n    <measure number=\"1\">\n      <note>\n"
         "        <pitch>\n          <step>" +
         step +
         "</step>\n          <octave>4</octave>\n        </pitch>\n      </note>\n"
         "    </measure>\n  </part>\n</score-partwise>\n";
}
const std::string kScore = scoreOf("A");

class LibraryEndToEnd : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  // A choir's library: scores at two depths, a file that is no score, an
  // earlier output beside its score, and a link to a folder (not followed).
  void makeLibrary() {
    std::filesystem::create_directories(folder_ / "choir/Bach/Motets");
    writeFile(folder_ / "choir/Air.xml", kScore);
    writeFile(folder_ / "choir/Bach/Motets/Jesu.MUSICXML", kScore);
    writeFile(folder_ / "choir/Bach/notes.txt", "no score");
    writeFile(folder_ / "choir/Ave.musicxml", kScore);
    writeFile(folder_ / "choir/Ave(5).musicxml", kScore);
#if !defined(_WIN32)
    std::filesystem::create_directory_symlink("../choir", folder_ / "choir/Bach/loop");
#endif
  }
  TempFolder folder_;
};

TEST_F(LibraryEndToEnd, AFolderStandsForItsScoresButNotifavosOwnOutputs) {
  makeLibrary();
  const Outcome o = run({"-q", "-key", "3", "choir"});
  EXPECT_EQ(o.status, 0) << o.errors;
  Names expected{"Air(3).xml",
                 "Air.xml",
                 "Ave(3).musicxml",
                 "Ave(5).musicxml",
                 "Ave.musicxml",
                 "Bach/Motets/Jesu(3).MUSICXML",
                 "Bach/Motets/Jesu.MUSICXML",
                 "Bach/notes.txt"};
#if !defined(_WIN32)
  expected.push_back("Bach/loop");
  std::sort(expected.begin(), expected.end());
#endif
  EXPECT_EQ(filesBelow(folder_ / "choir"), expected);
  EXPECT_EQ(readFile(folder_ / "choir/Air(3).xml"),
            scoreOf("C").replace(scoreOf("C").find("<octave>4"), 9, "<octave>5"));
  // -q: the names and the range, no banners or notes; the summary counts
  // the earlier output passed over.
  EXPECT_EQ(o.console.find("-----"), std::string::npos) << o.console;
  EXPECT_NE(o.console.find("--- RANGE ---"), std::string::npos);
  EXPECT_EQ(summaryOf(o.errors), "notavo: 3 scores: 3 transposed, 0 failed, 1 skipped, ")
      << o.errors;
  // Again over the same folder: the outputs of the first run are passed over.
  const Outcome again = run({"-q", "-key", "3", "choir"});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(filesBelow(folder_ / "choir"), expected);
  EXPECT_EQ(summaryOf(again.errors), "notavo: 3 scores: 3 transposed, 0 failed, 4 skipped, ");
}

TEST_F(LibraryEndToEnd, AnOutputFolderKeepsEachFoldersTree) {
  makeLibrary();
  std::filesystem::create_directories(folder_ / "band");
  writeFile(folder_ / "band/March.xml", "<score-partwise><pitch><step>Q");  // fails
  writeFile(folder_ / "band/Polka.xml", kScore);
  writeFile(folder_ / "Solo.xml", kScore);
  // "band/." is band, spelled otherwise: its tree goes to the same place.
  const Outcome o = run({"-q", "-key", "-2", "-o", "out", "choir", "band/.", "Solo.xml"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.errors.starts_with("notavo: band/./March.xml:1: ")) << o.errors;
  // The folder made for the outputs is marked as such.
  EXPECT_EQ(filesBelow(folder_ / "out"),
            (Names{".notavo-outputs", "Solo(-2).xml", "band/Polka(-2).xml", "choir/Air(-2).xml",
                   "choir/Ave(-2).musicxml", "choir/Bach/Motets/Jesu(-2).MUSICXML"}));
#if !defined(_WIN32)
  // Several at once, the folders and files made keep to the umask (reading
  // it sets it for a moment, which must not happen while another makes one).
  std::filesystem::remove_all(folder_ / "out");
  const mode_t mask = umask(022);
  ASSERT_EQ(run({"-q", "-key", "1", "-j", "2", "-o", "out", "choir", "band"}).status, 1);
  umask(mask);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "out")) {
    EXPECT_EQ(
        std::filesystem::status(entry.path()).permissions() & std::filesystem::perms::others_write,
        std::filesystem::perms::none)
        << entry.path();
  }
#endif
  // An output folder inside the library is not walked; two folders of one
  // name would write one output: the second is refused (one at a time, so
  // that the first claims it first).
  std::filesystem::create_directories(folder_ / "other/choir");
  writeFile(folder_ / "other/choir/Air.xml", kScore);
  const Outcome twice =
      run({"-q", "-j", "1", "-key", "-2", "-o", "choir/out", "choir", "other/choir"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(withoutSummary(twice.errors),
            "notavo: other/choir/Air.xml: its output choir/out/choir/Air(-2).xml is written by "
            "another score of this run\n");
  EXPECT_FALSE(exists(folder_ / "choir/out/choir/out"));
  // An output folder that cannot be made is named once, with the scores it
  // cost counted, and nothing else is tried below it.
  writeFile(folder_ / "file", "");
  const Outcome blocked = run({"-q", "-key", "1", "-o", "file/out", "choir", "Solo.xml"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_TRUE(withoutSummary(blocked.errors)
                  .starts_with("notavo: file/out: cannot make the output folder: "))
      << blocked.errors;
  EXPECT_TRUE(withoutSummary(blocked.errors).ends_with("; 4 scores not transposed\n"))
      << blocked.errors;
  EXPECT_EQ(std::count(blocked.errors.begin(), blocked.errors.end(), '\n'), 2) << blocked.errors;
  EXPECT_EQ(summaryOf(blocked.errors), "notavo: 4 scores: 0 transposed, 4 failed, 1 skipped, ");
}

TEST_F(LibraryEndToEnd, ARunAgainWritesTheSameAndTakesNoOutputOfItsOwn) {
  std::filesystem::create_directories(folder_ / "e");
  writeFile(folder_ / "e/a.xml", kScore);
  // The outputs into the library itself: e/e/a(2).xml, twice over.
  for (int run_ = 0; run_ < 2; ++run_) {
    const Outcome o = run({"-q", "-key", "2", "-o", "e", "e"});
    EXPECT_EQ(o.status, 0) << o.errors;
  }
  EXPECT_EQ(filesBelow(folder_ / "e"), (Names{"a.xml", "e/.notavo-outputs", "e/a(2).xml"}));
  // A later run over the library leaves the outputs alone.
  const Outcome later = run({"-q", "-key", "3", "e"});
  EXPECT_EQ(later.status, 0) << later.errors;
  EXPECT_EQ(filesBelow(folder_ / "e"),
            (Names{"a(3).xml", "a.xml", "e/.notavo-outputs", "e/a(2).xml"}));
  // An output folder in the library that holds scores of its own is
  // refused before anything is written, rather than its scores left out.
  std::filesystem::create_directories(folder_ / "e/vocal");
  writeFile(folder_ / "e/vocal/v.xml", kScore);
  const Outcome refused = run({"-q", "-key", "1", "-o", "e/vocal", "e"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "notavo: e/vocal: the output folder lies in a folder named and holds scores of its "
            "own, which the run would leave out: name a folder of its own for the outputs\n");
  EXPECT_EQ(filesBelow(folder_ / "e/vocal"), (Names{"v.xml"}));
}

TEST_F(LibraryEndToEnd, AScoreNamedTwiceIsTransposedOnce) {
  std::filesystem::create_directories(folder_ / "t");
  writeFile(folder_ / "t/y.xml", kScore);
  // Again by the same name, by another spelling, and in its folder.
  const Outcome o = run({"-q", "-key", "2", "t/y.xml", "t/y.xml", "./t/y.xml", "t"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.errors, "");  // one score: no summary
  EXPECT_EQ(filesBelow(folder_ / "t"), (Names{"y(2).xml", "y.xml"}));
  EXPECT_EQ(o.console, "key= 2\n" + fileArgumentLine(4, "t/y.xml") +
                           fileArgumentLine(5, "t/y.xml") + fileArgumentLine(6, "./t/y.xml") +
                           fileArgumentLine(7, "t") + nameLines("t/y.xml", "t/y", "t/y(2).xml") +
                           "--- RANGE ---\n" +
                           o.console.substr(o.console.rfind("--- RANGE ---\n") + 14));
}

#if !defined(_WIN32)
TEST_F(LibraryEndToEnd, ALinkThatLeadsNowhereIsToldAndPassedOver) {
  std::filesystem::create_directories(folder_ / "t");
  writeFile(folder_ / "t/y.xml", kScore);
  std::filesystem::create_symlink("gone.xml", folder_ / "t/broken.xml");
  const Outcome o = run({"-q", "-key", "2", "t"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.errors, "notavo: t/broken.xml: warning: a link that leads to no file, passed over\n");
  EXPECT_TRUE(exists(folder_ / "t/y(2).xml"));
}
#endif

#if !defined(_WIN32)
TEST_F(LibraryEndToEnd, TheListGivesOtherToolsTheScoresARunWouldTake) {
  makeLibrary();
  std::filesystem::create_directories(folder_ / "choir/a (b)");
  writeFile(folder_ / "choir/a (b)/Gloria (Gubbio).xml", kScore);
  writeFile(folder_ / "choir/line\nfeed.xml", kScore);
  const Outcome listed = run({"-list", "-0", "choir"});
  EXPECT_EQ(listed.status, 0) << listed.errors;
  EXPECT_EQ(listed.errors, "");
  // Every score of the folder run, no output of an earlier one, nothing
  // else: the same as a run takes.
  std::vector<std::string> names;
  for (std::size_t at = 0; at < listed.console.size();) {
    const std::size_t end = listed.console.find('\0', at);
    ASSERT_NE(end, std::string::npos) << listed.console;
    names.push_back(listed.console.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(names.size(), 5u) << listed.console;
  EXPECT_NE(std::find(names.begin(), names.end(), "choir/a (b)/Gloria (Gubbio).xml"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "choir/line\nfeed.xml"), names.end());
  // As the recipe has it: through xargs -0, every one transposed.
  const std::string command = "cd '" + folder_.path() +
                              "' && '" NOTAVO_EXE "' -list -0 choir | xargs -0 '" NOTAVO_EXE
                              "' -q -key 2 >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(exists(folder_ / "choir/a (b)/Gloria (Gubbio)(2).xml"));
  EXPECT_TRUE(exists(folder_ / "choir/line\nfeed(2).xml"));
  // -0 goes with -list only.
  const Outcome alone = run({"-0", "choir"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.errors, "notavo: -0: goes with -list only (notavo -list -0 choir)\n");
}
#endif

TEST_F(LibraryEndToEnd, SeveralAtOnceShowTheSameAsOneAtATime) {
  for (int i = 0; i < 12; ++i) {
    writeFile(folder_ / ("s" + std::to_string(10 + i) + ".musicxml"),
              i == 5 ? std::string("<score-partwise><note><pitch><step>X") : kScore);
  }
  const Outcome one = run({"-key", "1", "-j", "1", "."});
  const Names firstFiles = folder_.names();
  for (const std::string& name : firstFiles) {
    if (name.find("(1)") != std::string::npos) std::filesystem::remove(folder_ / name);
  }
  const Outcome two = run({"-key", "1", "-j", "2", "."});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(one.status, two.status);
  EXPECT_EQ(one.console, two.console);
  EXPECT_EQ(withoutSummary(one.errors), withoutSummary(two.errors));
  EXPECT_EQ(folder_.names(), firstFiles);
  // Refused before anything is touched.
  const Outcome refused = run({"-key", "1", "-j", "0", "."});
  EXPECT_EQ(refused.errors,
            "notavo: -j: a number of scores to transpose at once, from 1 to 256, must follow (-j "
            "2)\n");
}

#if !defined(_WIN32)
TEST_F(LibraryEndToEnd, AnInterruptedRunOfSeveralAtOnceLeavesNoTemporaryFile) {
  // Scores large enough to be caught while they are written.
  std::string large = kScore;
  std::string notes;
  for (int i = 0; i < 20000; ++i) {
    notes +=
        "      <note>\n        <pitch>\n          <step>C</step>\n"
        "          <octave>4</octave>\n        </pitch>\n      </note>\n";
  }
  large.insert(large.find("    </measure>"), notes);
  for (int i = 0; i < 80; ++i) writeFile(folder_ / ("s" + std::to_string(i) + ".xml"), large);
  Invocation invocation = invocationOf({"-q", "-key", "2", "-j", "2", "."}, "", folder_.path());
  invocation.whileRunning = [](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    kill(pid, SIGINT);
  };
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 128 + SIGINT);
  for (const std::string& name : folder_.names()) {
    EXPECT_FALSE(name.starts_with(".notavo-")) << name;
  }
}

TEST_F(LibraryEndToEnd, ProgressShowsOnATerminalOnlyAndIsCleared) {
  for (int i = 0; i < 3; ++i) writeFile(folder_ / ("s" + std::to_string(i) + ".xml"), kScore);
  Invocation invocation = invocationOf({"-q", "-key", "2", "-j", "1", "."}, "", folder_.path());
  invocation.errorsOnTerminal = true;
  const Outcome o = runNotavoOnTerminal(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_NE(o.errors.find("notavo: 1/3 scores, "), std::string::npos) << o.errors;
  // Cleared before the summary: blanks over the line, back at its start.
  EXPECT_TRUE(withoutSummary(o.errors).ends_with(" \r")) << o.errors;
  EXPECT_EQ(summaryOf(o.errors), "notavo: 3 scores: 3 transposed, 0 failed, 0 skipped, ");
  // Not into a file: there only the summary.
  const Outcome piped = run({"-q", "-key", "2", "-j", "1", "."});
  EXPECT_EQ(withoutSummary(piped.errors), "");
}

TEST_F(LibraryEndToEnd, StandardInputToStandardOutputPlainFullAndCompressed) {
  // Plain: the trace goes to standard error, the score to standard output.
  const Invocation plain = invocationOf({"-key", "3", "-"}, kScore, folder_.path());
  const Outcome o = runNotavo(plain);
  EXPECT_EQ(o.status, 0) << o.errors;
  std::string up = scoreOf("C");
  up.replace(up.find("<octave>4"), 9, "<octave>5");
  EXPECT_EQ(o.console, up);
  EXPECT_EQ(o.errors, "key= 3\n" + fileArgumentLine(3, "-") + nameLines("-", "-", "-") +
                          "----- measure 1 ------\n(57) 4 A  - 5 C \n--- RANGE ---\n"
                          "4 A  57 - 4 A  57\n");
  EXPECT_EQ(folder_.names(), Names{});
  // In full, and quiet: only the names on standard error.
  const Outcome full = runNotavo(invocationOf({"-q", "-to", "Bb", "-"}, kScore, folder_.path()));
  EXPECT_EQ(full.status, 0) << full.errors;
  EXPECT_NE(full.console.find("<step>G</step>"), std::string::npos);
  EXPECT_EQ(full.errors.find("-----"), std::string::npos);
  // A compressed score comes out compressed.
  writeZip(folder_ / "s.mxl",
           {{"META-INF/container.xml",
             "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>"},
            {"s.xml", kScore}});
  const Outcome zipped =
      runNotavo(invocationOf({"-key", "3", "-"}, readFile(folder_ / "s.mxl"), folder_.path()));
  EXPECT_EQ(zipped.status, 0) << zipped.errors;
  writeFile(folder_ / "out.mxl", zipped.console);
  const std::vector<ReadEntry> entries = readZip(folder_ / "out.mxl");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].bytes, up);
  // A failure names "-" and writes nothing; the amount cannot be asked for.
  const Outcome bad =
      runNotavo(invocationOf({"-key", "3", "-"}, "<score-partwise><pitch><step>Q", folder_.path()));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.console, "");
  EXPECT_TRUE(bad.errors.ends_with("notavo: -:1: the step is not a letter from A to G\n") ||
              bad.errors.find("notavo: -:1: ") != std::string::npos)
      << bad.errors;
  // Standard output that cannot be written: a failure, and no file left.
  Invocation toFullDisk = invocationOf({"-key", "3", "-"}, kScore, folder_.path());
  toFullDisk.consoleDevice = "/dev/full";
  const Outcome unwritten = runNotavo(toFullDisk);
  EXPECT_EQ(unwritten.status, 1);
  EXPECT_TRUE(unwritten.errors.ends_with("notavo: standard output: No space left on device\n"))
      << unwritten.errors;
  const Outcome asked = runNotavo(invocationOf({"-"}, kScore, folder_.path()));
  EXPECT_EQ(asked.status, 1);
  EXPECT_TRUE(asked.errors.ends_with(
      "notavo: -: standard input holds the score: give the amount with -key (or -to, -by, "
      "-diatonic)\n"));
}
#endif

}  // namespace
}  // namespace notavo::testing
