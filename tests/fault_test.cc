// Faults of the world: a full disk, a file-size limit, a console that cannot
// be written, and inputs no score should be. No crash, no hang, no
// half-written output, and no success reported after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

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

class Faults : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments, std::optional<long> fileSizeLimit = {},
              std::string consoleDevice = "") {
    return runNotavo(Invocation{std::move(arguments), "", folder_.path(), fileSizeLimit,
                                std::move(consoleDevice)});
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

TEST_F(Faults, InputsThatAreNoScoreNeverCrashOrHang) {
  std::mt19937 random(7);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  std::string tagSoup;
  const char* const pieces[] = {"<pitch>", "</pitch>", "<step>", "C", "</step>", "<octave>",
                                "4", "</octave>", "<alter>", "-1", "</alter>", "\n", "\r\n",
                                "<!--", "-->", "<measure number=\"", "9", " ", "\0"};
  for (int i = 0; i < 200000; ++i) tagSoup += pieces[random() % std::size(pieces)];
  const std::string longLine(50 << 20, 'x');
  struct Case {
    std::string name, bytes;
  };
  const Case cases[] = {
      {"garbage", garbage},
      {"tag-soup", tagSoup},
      {"empty", ""},
      {"feeds", std::string(100000, '\n')},
      {"nul", std::string(1000, '\0') + std::string("<a>\0</a>\n", 9)},
      {"long-line", longLine},
      {"long-pitch-line", "<pitch>" + longLine},
  };
  for (const Case& c : cases) {
    writeFile(folder_ / (c.name + ".musicxml"), c.bytes);
    const Outcome o = run({"-key", "5", c.name + ".musicxml"});
    ASSERT_TRUE(o.status == 0 || o.status == 1) << c.name << " ended with " << o.status;
    const std::string output = folder_ / (c.name + "(5).musicxml");
    if (o.status == 0) {
      EXPECT_EQ(o.errors, "") << c.name;
      if (c.bytes.find("<pitch") == std::string::npos) {
        EXPECT_EQ(readFile(output), c.bytes) << c.name;
      }
    } else {
      EXPECT_EQ(o.errors.rfind("notavo: " + c.name + ".musicxml:", 0), 0u) << o.errors;
      EXPECT_FALSE(exists(output)) << c.name;
    }
  }
}

}  // namespace
}  // namespace notavo::testing
