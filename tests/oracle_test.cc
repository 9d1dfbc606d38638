// Every score, in every layout and encoding, judged by an XML parser: every
// pitch moved by the amount, everything else unchanged, one trace line per
// note and the range of the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "score_generator.h"
#include "score_oracle.h"
#include "test_support.h"

namespace notavo::testing {
namespace {

void expectTransposedRight(const std::string& score, int key, const std::string& label) {
  TempFolder folder;
  writeFile(folder / "score.musicxml", score);
  const Outcome o =
      runNotavo(invocationOf({"-key", std::to_string(key), "score.musicxml"}, "", folder.path()));
  ASSERT_EQ(o.status, 0) << label << ": " << o.errors;
  const std::string output = readFile(folder / ("score(" + std::to_string(key) + ").musicxml"));
  const Verdict verdict = judgeTransposition(score, output, key);
  ASSERT_TRUE(verdict.ok) << label << " by " << key << ": " << verdict.why;

  std::size_t traceLines = 0;
  for (std::size_t at = o.console.find("\n("); at != std::string::npos;
       at = o.console.find("\n(", at + 1)) {
    ++traceLines;
  }
  EXPECT_EQ(traceLines, static_cast<std::size_t>(verdict.notes)) << label;
  const std::size_t range = o.console.find("--- RANGE ---\n");
  ASSERT_NE(range, std::string::npos) << label;
  std::smatch ends;
  const std::string report = o.console.substr(range);
  ASSERT_TRUE(
      std::regex_search(report, ends, std::regex(R"(\n-?\d+ .. (-?\d+) - -?\d+ .. (-?\d+)\n)")))
      << report;
  EXPECT_EQ(std::stoi(ends[1]), verdict.lowest) << label;
  EXPECT_EQ(std::stoi(ends[2]), verdict.highest) << label;
}

TEST(Oracle, EveryCorpusScoreTransposesRight) {
  // The shared corpus stands beside the project's checkout; a clone made
  // elsewhere finds it at the workplace's own path, or nowhere.
  std::filesystem::path corpus = NOTAVO_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) corpus = "/work/shared/corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int scores = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".musicxml") continue;
    ++scores;
    const std::string score = readFile(entry.path());
    for (const int key : {5, -7, 12, -1})
      expectTransposedRight(score, key, entry.path().filename());
  }
  EXPECT_GT(scores, 0);
}

TEST(Oracle, GeneratedScoresInEveryLayoutTransposeRight) {
  for (const Layout layout : {Layout::kOneTagPerLine, Layout::kCompactNotes, Layout::kMinified}) {
    for (const Encoding encoding :
         {Encoding::kUtf8, Encoding::kUtf8WithMark, Encoding::kUtf16LittleEndian,
          Encoding::kUtf16BigEndian, Encoding::kUtf16BigEndianWithoutMark}) {
      for (const bool crlf : {false, true}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
          const ScoreShape shape{seed, layout, crlf, encoding, seed == 3};
          const std::string label = "layout " + std::to_string(static_cast<int>(layout)) +
                                    " encoding " + std::to_string(static_cast<int>(encoding)) +
                                    (crlf ? " crlf" : "") + " seed " + std::to_string(seed);
          const std::string score = generateScore(shape);
          for (const int key : {7, -5}) expectTransposedRight(score, key, label);
        }
      }
    }
  }
}

TEST(Oracle, JudgesAWrongTranspositionWrong) {
  const std::string score = generateScore(ScoreShape{});
  const std::size_t octave = score.find("<octave>");
  const std::size_t duration = score.find("<duration>2");
  ASSERT_NE(octave, std::string::npos);
  ASSERT_NE(duration, std::string::npos);
  std::string wrong = score;
  wrong[octave + 8] = '9';
  EXPECT_FALSE(judgeTransposition(score, wrong, 0).ok);
  std::string changed = score;
  changed[duration + 10] = '3';
  EXPECT_FALSE(judgeTransposition(score, changed, 0).ok);
  EXPECT_TRUE(judgeTransposition(score, score, 0).ok);
}

}  // namespace
}  // namespace notavo::testing
