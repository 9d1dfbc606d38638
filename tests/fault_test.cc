// Faults of the world: a full disk, a file-size limit, a console that cannot
// be written or that is closed or goes away, an interrupt, and inputs no
// score should be. No crash, no hang, no half-written output, no score leaked
// or thrown away, and no success reported after a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

std::string bigScore(int notes) {
  std::string score = "<score-partwise>\n";
  for (int i = 0; i < notes; ++i) {
    score +=
        "      <note>\n        <pitch>\n          <step>E</step>\n          <octave>4</octave>\n"
        "        </pitch>\n      </note>\n";
  }
  return score + "</score-partwise>\n";
}

// Why a test run as an ordinary user is skipped.
constexpr const char* kOrdinaryUserShutOut =
    "an ordinary user cannot reach the built tool or the test's folder";

class Faults : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::optional<long> fileSizeLimit = {},
              std::string consoleDevice = "", std::optional<long> memoryLimit = {}) {
    Invocation invocation = invocationOf(std::move(arguments), "", folder_.path());
    invocation.fileSizeLimit = fileSizeLimit;
    invocation.consoleDevice = std::move(consoleDevice);
    invocation.memoryLimit = memoryLimit;
    return runNotavo(invocation);
  }
  TempFolder folder_;
};

TEST_F(Faults, AnOutputThatCannotBeWrittenInFullLeavesNothingAndKeepsTheOlderFile) {
  writeFile(folder_ / "big.musicxml", bigScore(20000));
  writeFile(folder_ / "big(1).musicxml", "older");
  const Outcome o = run({"-key", "1", "big.musicxml"}, 100000, "/dev/null");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "notavo: big(1).musicxml: File too large\n");
  EXPECT_EQ(folder_.names(), (Names{"big(1).musicxml", "big.musicxml"}));
  EXPECT_EQ(readFile(folder_ / "big(1).musicxml"), "older");

  // In UTF-16, turned back a slice at a time: the limit is passed in the
  // second slice of the first block written, after the first went.
  std::string utf16 = "\xFF\xFE";
  for (const char c : bigScore(20000)) utf16 += std::string{c, '\0'};
  writeFile(folder_ / "wide.musicxml", utf16);
  writeFile(folder_ / "wide(1).musicxml", "older");
  const Outcome wide = run({"-key", "1", "wide.musicxml"}, 300000, "/dev/null");
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.errors, "notavo: wide(1).musicxml: File too large\n");
  EXPECT_EQ(folder_.names(),
            (Names{"big(1).musicxml", "big.musicxml", "wide(1).musicxml", "wide.musicxml"}));
  EXPECT_EQ(readFile(folder_ / "wide(1).musicxml"), "older");
}

TEST_F(Faults, ACompressedScoreThatCannotBeWrittenOrIsDamagedLeavesNothing) {
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>";
  // Bytes that do not compress, stored: the output passes the size limit.
  std::mt19937 random(3);
  std::string noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  writeZip(
      folder_ / "big.mxl",
      {{"META-INF/container.xml", container}, {"s.xml", bigScore(10)}, {"noise", noise, true}});
  writeFile(folder_ / "big(1).mxl", "older");
  const Outcome full = run({"-key", "1", "big.mxl"}, 100000, "/dev/null");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "notavo: big(1).mxl: cannot write the compressed score: File too large\n");
  EXPECT_EQ(readFile(folder_ / "big(1).mxl"), "older");

  // A root file whose bytes no longer match its checksum, found once it is
  // read to the end.
  writeZip(folder_ / "bad.mxl",
           {{"META-INF/container.xml", container}, {"s.xml", bigScore(10), true}});
  std::string archive = readFile(folder_ / "bad.mxl");
  archive[archive.find("<step>E") + 6] = 'F';  // still a score, not the one summed
  writeFile(folder_ / "bad.mxl", archive);
  const Outcome damaged = run({"-key", "1", "bad.mxl"}, {}, "/dev/null");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.errors, "notavo: bad.mxl: the compressed score is damaged (zip error -105)\n");
  EXPECT_EQ(folder_.names(), (Names{"bad.mxl", "big(1).mxl", "big.mxl"}));
}

TEST_F(Faults, AFullFileSystemLeavesNothingBehind) {
  // A file-size limit just above the error message cuts the output short in
  // its first write, as a full disk does.
  writeFile(folder_ / "song.musicxml", bigScore(10));
  const Outcome o = run({"-key", "1", "song.musicxml"}, 64, "/dev/null");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "notavo: song(1).musicxml: File too large\n");
  EXPECT_EQ(folder_.names(), (Names{"song.musicxml"}));
}

TEST_F(Faults, AConsoleThatCannotBeWrittenIsAFailure) {
  writeFile(folder_ / "song.musicxml", bigScore(10));
  const Outcome o = run({"-key", "1", "song.musicxml"}, {}, "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors,
            "notavo: standard output: cannot write to the console: No space left on device\n");
  EXPECT_EQ(folder_.names(), (Names{"song.musicxml"}));
  EXPECT_EQ(run({}, {}, "/dev/full").status, 1);  // even the usage text
}

// The same score transposed with an ordinary console, as the reference.
std::string transposedNormally(const std::string& score) {
  TempFolder folder;
  writeFile(folder / "song.musicxml", score);
  runNotavo(invocationOf({"-key", "1", "song.musicxml"}, "", folder.path()));
  return readFile(folder / "song(1).musicxml");
}

TEST_F(Faults, ClosedStandardStreamsNeverReceiveTheScoreOrTheTrace) {
  const std::string score = bigScore(2000);
  writeFile(folder_ / "song.musicxml", score);
  Invocation invocation = invocationOf({"-key", "1", "song.musicxml"}, "", folder_.path());
  invocation.closedStandardStreams = true;
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), transposedNormally(score));
  EXPECT_EQ(folder_.names(), (Names{"song(1).musicxml", "song.musicxml"}));
  // A score on a closed standard input is no empty score: it fails.
  Invocation piped = invocationOf({"-key", "1", "-"}, "", folder_.path());
  piped.closedStandardStreams = true;
  const Outcome p = runNotavo(piped);
  EXPECT_EQ(p.status, 1);
  EXPECT_TRUE(
      p.errors.ends_with("notavo: -: standard input is closed: there is no score to read\n"))
      << p.errors;
}

TEST_F(Faults, APrivateScoreGivesAPrivateCopy) {
  writeFile(folder_ / "song.musicxml", bigScore(1));
  chmod((folder_ / "song.musicxml").c_str(), 0600);
  EXPECT_EQ(run({"-key", "1", "song.musicxml"}).status, 0);
  struct stat status {};
  ASSERT_EQ(stat((folder_ / "song(1).musicxml").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(Faults, AnInterruptLeavesNoFileBehindAndEndsByTheSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    TempFolder folder;
    const std::string fifo = folder / "slow.musicxml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Invocation invocation = invocationOf({"-key", "1", "slow.musicxml"}, "", folder.path());
    invocation.whileRunning = [&](int pid) {
      // A first piece, then nothing: the tool waits, its output begun.
      const int fd = open(fifo.c_str(), O_WRONLY);
      const std::string start = bigScore(3000);
      EXPECT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
      for (int wait = 0; wait < 500 && folder.names().size() < 2; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(folder.names().size(), 2u) << "no temporary file was made";
      kill(pid, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      close(fd);
    };
    const Outcome o = runNotavo(invocation);
    EXPECT_EQ(o.status, 128 + signal);
    EXPECT_EQ(folder.names(), (Names{"slow.musicxml"})) << signal;
  }
}

TEST_F(Faults, AScoreFromAPipeNamesTheLineOfItsFailure) {
  // A pipe cannot be read again to find the line: it is counted on the way.
  const std::string fifo = folder_ / "piped.musicxml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Invocation invocation = invocationOf({"-key", "1", "piped.musicxml"}, "", folder_.path());
  invocation.whileRunning = [&](int) {
    const std::string score =
        bigScore(30000) + "\r<pitch>\r<step>B</step><octave>9</octave></pitch>\n";
    const int fd = open(fifo.c_str(), O_WRONLY);
    EXPECT_EQ(write(fd, score.data(), score.size()), static_cast<ssize_t>(score.size()));
    close(fd);
  };
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 1);
  // Six lines a note, the first and last lines of the score, an empty line
  // ended by a lone CR, then the note's.
  const std::string expected =
      ":" + std::to_string(30000 * 6 + 4) + ": the note would move to octave 10, outside 0 to 9\n";
  EXPECT_EQ(o.errors, "notavo: piped.musicxml" + expected);
  EXPECT_EQ(folder_.names(), (Names{"piped.musicxml"}));
  // A file, read again to find the line, names the same one.
  writeFile(folder_ / "file.musicxml",
            bigScore(30000) + "\r<pitch>\r<step>B</step><octave>9</octave></pitch>\n");
  EXPECT_EQ(run({"-key", "1", "file.musicxml"}).errors, "notavo: file.musicxml" + expected);
}

TEST_F(Faults, AConsoleReaderThatGoesAwayLeavesTheScoreFinished) {
  const std::string score = bigScore(20000);  // a trace far longer than a pipe holds
  writeFile(folder_ / "song.musicxml", score);
  Invocation invocation = invocationOf({"-key", "1", "song.musicxml"}, "", folder_.path());
  invocation.consoleReadLimit = 10;
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(o.console, "key= 1\n3 M");
  EXPECT_EQ(readFile(folder_ / "song(1).musicxml"), transposedNormally(score));
  EXPECT_EQ(folder_.names(), (Names{"song(1).musicxml", "song.musicxml"}));
}

TEST_F(Faults, AUtf8TerminalIsSpokenToInUtf8AndEverythingElseInCodePage932) {
  writeFile(folder_ / "song.musicxml", bigScore(1));
  struct Case {
    std::vector<std::string> environment;
    std::string created;
  };
  const Case cases[] = {
      {{"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP.UTF-8"}, "\xe7\x94\x9f\xe6\x88\x90 "},
      {{"LC_ALL=C.utf8", "LANG=C"}, "\xe7\x94\x9f\xe6\x88\x90 "},
      {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, "\x90\xb6\x90\xac "},
      {{"LC_ALL=", "LC_CTYPE=", "LANG="}, "\x90\xb6\x90\xac "},
  };
  for (const Case& c : cases) {
    Invocation invocation = invocationOf({"-key", "1", "song.musicxml"}, "", folder_.path());
    invocation.environment = c.environment;
    const Outcome o = runNotavoOnTerminal(invocation);
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_NE(o.console.find(c.created + "song(1).musicxml\n"), std::string::npos)
        << c.environment.back() << ": " << o.console.substr(0, 200);
  }
  // A pipe or a file gets code page 932 whatever the locale.
  Invocation piped = invocationOf({"-key", "1", "song.musicxml"}, "", folder_.path());
  piped.environment = {"LANG=ja_JP.UTF-8"};
  EXPECT_NE(runNotavo(piped).console.find("\x90\xb6\x90\xac "), std::string::npos);
}

TEST_F(Faults, AFolderThatCannotBeWrittenIsNamed) {
  // As an ordinary user: root writes in any folder.
  std::filesystem::create_directory(folder_ / "ro");
  writeFile(folder_ / "ro/song.musicxml", bigScore(1));
  writeFile(folder_ / "ro/song(1).musicxml", "older");
  chmod(folder_.path().c_str(), 0777);
  chmod((folder_ / "ro/song.musicxml").c_str(), 0644);
  chmod((folder_ / "ro").c_str(), 0555);
  Invocation invocation = invocationOf({"-key", "1", "ro/song.musicxml"}, "", folder_.path());
  invocation.asOrdinaryUser = true;
  if (!ordinaryUserCanRunIn(folder_.path())) GTEST_SKIP() << kOrdinaryUserShutOut;
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "notavo: ro: cannot create a file in this folder: Permission denied\n");
  EXPECT_EQ(readFile(folder_ / "ro/song(1).musicxml"), "older");
}

TEST_F(Faults, ReadOnlyScoresAreTransposedAndTheirOutputsKeepTheirPermissions) {
  // As an ordinary user: a compressed score's output is written in two
  // steps, the second opening the file again by its name, which a file made
  // read-only at once would refuse.
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>";
  writeZip(folder_ / "ro.mxl", {{"META-INF/container.xml", container}, {"s.xml", bigScore(1)}});
  writeFile(folder_ / "ro.musicxml", bigScore(1));
  writeFile(folder_ / "others.musicxml", bigScore(1));
  chmod(folder_.path().c_str(), 0777);
  chmod((folder_ / "ro.mxl").c_str(), 0444);
  chmod((folder_ / "ro.musicxml").c_str(), 0444);
  chmod((folder_ / "others.musicxml").c_str(), 0604);
  Invocation invocation = invocationOf(
      {"-q", "-key", "1", "ro.mxl", "ro.musicxml", "others.musicxml"}, "", folder_.path());
  invocation.asOrdinaryUser = true;
  if (!ordinaryUserCanRunIn(folder_.path())) GTEST_SKIP() << kOrdinaryUserShutOut;
  const Outcome o = runNotavo(invocation);
  EXPECT_EQ(o.status, 0) << o.errors;
  const mode_t mask = umask(0);
  umask(mask);
  for (const auto& [output, mode] :
       {std::pair{"ro(1).mxl", 0444}, std::pair{"ro(1).musicxml", 0444},
        std::pair{"others(1).musicxml", 0604}}) {
    struct stat status {};
    ASSERT_EQ(stat((folder_ / output).c_str(), &status), 0) << output;
    EXPECT_EQ(status.st_mode & 0777, static_cast<mode_t>(mode) & ~mask) << output;
  }
}

TEST_F(Faults, AFolderThatCannotBeReadCostsOnlyItselfAndTheWalkGoesOn) {
  // As an ordinary user, for whom a folder's permissions hold.
  for (const std::string below : {"lib/a", "lib/locked", "lib/z"}) {
    std::filesystem::create_directories(folder_ / below);
    writeFile(folder_ / (below + "/s.xml"), bigScore(1));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
    chmod(entry.path().c_str(), 0777);
  }
  chmod(folder_.path().c_str(), 0777);
  chmod((folder_ / "lib/locked").c_str(), 0);
  Invocation invocation = invocationOf({"-q", "-key", "1", "-j", "1", "lib"}, "", folder_.path());
  invocation.asOrdinaryUser = true;
  if (!ordinaryUserCanRunIn(folder_.path())) GTEST_SKIP() << kOrdinaryUserShutOut;
  const Outcome o = runNotavo(invocation);
  chmod((folder_ / "lib/locked").c_str(), 0777);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: lib/locked: cannot read the folder: Permission denied\n");
  EXPECT_EQ(summaryOf(o.errors),
            "notavo: 2 scores: 2 transposed, 0 failed, 0 skipped, 1 other failure, ");
  EXPECT_TRUE(exists(folder_ / "lib/a/s(1).xml"));
  EXPECT_TRUE(exists(folder_ / "lib/z/s(1).xml"));
  EXPECT_FALSE(exists(folder_ / "lib/locked/s(1).xml"));
}

TEST_F(Faults, AListThatCannotBeWrittenFails) {
  writeFile(folder_ / "song.musicxml", bigScore(1));
  const Outcome o = run({"-list", "song.musicxml"}, {}, "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "notavo: standard output: cannot write to the console\n");
  EXPECT_EQ(folder_.names(), (Names{"song.musicxml"}));
}

TEST_F(Faults, RangeTellsAMissingScoreAndAConsoleThatCannotBeWritten) {
  writeFile(folder_ / "song.musicxml",
            "<score-partwise><part-list><score-part id=\"P1\"><part-name>Voice</part-name>"
            "</score-part></part-list><part id=\"P1\"><measure number=\"1\"><note><pitch>"
            "<step>E</step><octave>4</octave></pitch></note></measure></part></score-partwise>\n");
  // The score that is there is measured all the same.
  const Outcome missing = run({"-range", "gone.musicxml", "song.musicxml"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "notavo: gone.musicxml: No such file or directory\n");
  EXPECT_EQ(missing.console.rfind("song.musicxml P1 ", 0), 0u) << missing.console;
  const Outcome full = run({"-range", "-json", "song.musicxml"}, {}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "notavo: standard output: cannot write to the console\n");
  EXPECT_EQ(folder_.names(), (Names{"song.musicxml"}));
}

TEST_F(Faults, ALineFarLongerThanTheMemoryAllowedStreamsThrough) {
#ifdef NOTAVO_SANITIZED
  GTEST_SKIP() << "a sanitizer reserves far more address space than any limit here";
#endif
  if (std::getenv("NOTAVO_WRAPPER") != nullptr) GTEST_SKIP() << "so does valgrind";
  // A line of 96 MB is never held whole: 64 MB of address space is plenty.
  const std::string line(96 << 20, 'x');
  writeFile(folder_ / "long.musicxml", line);
  writeFile(folder_ / "long(1).musicxml", "older");
  const Outcome o = run({"-key", "1", "long.musicxml"}, {}, "/dev/null", 64L << 20);
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(folder_.names(), (Names{"long(1).musicxml", "long.musicxml"}));
  EXPECT_TRUE(readFile(folder_ / "long(1).musicxml") == line);
}

TEST_F(Faults, InputsThatAreNoScoreNeverCrashOrHang) {
  struct Case {
    std::string name;
    std::string (*bytes)();
  };
  const Case cases[] = {
      {"garbage",
       [] {
         std::mt19937 random(7);
         std::string bytes(1 << 20, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
       }},
      {"tag-soup",
       [] {
         std::mt19937 random(11);
         const std::string pieces[] = {"<pitch>",
                                       "</pitch>",
                                       "<step>",
                                       "C",
                                       "</step>",
                                       "<octave>",
                                       "4",
                                       "</octave>",
                                       "<alter>",
                                       "-1",
                                       "</alter>",
                                       "\n",
                                       "\r\n",
                                       "<!--",
                                       "-->",
                                       "<measure number=\"",
                                       "9",
                                       " ",
                                       std::string(1, '\0')};
         std::string bytes;
         for (int i = 0; i < 200000; ++i) bytes += pieces[random() % std::size(pieces)];
         return bytes;
       }},
      {"empty", [] { return std::string(); }},
      {"feeds", [] { return std::string(100000, '\n'); }},
      {"nul", [] { return std::string(1000, '\0') + std::string("<a>\0</a>\n", 9); }},
      {"long-line", [] { return std::string(50 << 20, 'x'); }},
      {"long-pitch-line", [] { return "<pitch>" + std::string(50 << 20, ' '); }},
  };
  for (const Case& c : cases) {
    // The bytes are dropped before the run, so that the test's own memory
    // does not count as the run's.
    const std::string input = folder_ / (c.name + ".musicxml");
    const std::string output = folder_ / (c.name + "(5).musicxml");
    [[maybe_unused]] std::size_t size = 0;
    bool hasPitch = false;
    {
      const std::string bytes = c.bytes();
      writeFile(input, bytes);
      size = bytes.size();
      hasPitch = bytes.find("<pitch") != std::string::npos;
    }
    const Outcome o = run({"-key", "5", c.name + ".musicxml"});
    ASSERT_TRUE(o.status == 0 || o.status == 1) << c.name << " ended with " << o.status;
#ifndef NOTAVO_SANITIZED
    // Memory grows with the longest line only: a few copies of it at most.
    // (Not measurable under a sanitizer or valgrind, which have their own.)
    if (std::getenv("NOTAVO_WRAPPER") == nullptr) {
      EXPECT_LT(o.maxResidentKb, 3 * static_cast<long>(size >> 10) + 32 * 1024) << c.name;
    }
#endif
    if (o.status == 0) {
      EXPECT_EQ(o.errors, "") << c.name;
      if (!hasPitch) {
        EXPECT_EQ(readFile(output), readFile(input)) << c.name;
      }
    } else {
      EXPECT_EQ(o.errors.rfind("notavo: " + c.name + ".musicxml:", 0), 0u) << o.errors;
      EXPECT_FALSE(exists(output)) << c.name;
    }
  }
}

}  // namespace
}  // namespace notavo::testing
