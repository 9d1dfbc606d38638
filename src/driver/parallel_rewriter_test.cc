#include "driver/parallel_rewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace notavo {
namespace {

struct Result {
  std::string out, console;
  std::optional<RewriteFailure> failure;
  int lowest = 0, highest = 0;
  bool operator==(const Result& other) const {
    const auto failureText = [](const std::optional<RewriteFailure>& f) {
      return f ? std::to_string(f->line) + ": " + f->reason : std::string("none");
    };
    return out == other.out && console == other.console &&
           failureText(failure) == failureText(other.failure) && lowest == other.lowest &&
           highest == other.highest;
  }
};

std::vector<std::size_t> lineStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    starts.push_back(at);
    if (text.find('\n', at) == std::string_view::npos) break;
  }
  return starts;
}

// The rest of the text after a first piece, the end, and the range.
template <typename Rewriter>
Result finishAfterFirstPiece(Rewriter& rewriter, std::string_view rest, Result result) {
  if (!result.failure) result.failure = rewriter.processLines(rest, result.out, result.console);
  if (!result.failure) result.failure = rewriter.finish();
  result.lowest = rewriter.lowestPitch();
  result.highest = rewriter.highestPitch();
  return result;
}

// Two pieces, as two reads would hand them over.
Result inOrder(std::string_view text, std::size_t piece) {
  PitchBlockRewriter rewriter(3);
  Result result;
  result.failure = rewriter.processLines(text.substr(0, piece), result.out, result.console);
  return finishAfterFirstPiece(rewriter, text.substr(piece), std::move(result));
}

Result onTwoCores(std::string_view text, std::size_t piece, std::size_t cut) {
  HelperThread helper([](std::size_t, std::string_view) {});
  ParallelRewriter rewriter(3, helper);
  Result result;
  const std::string_view first = text.substr(0, piece);
  result.failure = cut < piece ? rewriter.processLinesCutAt(first, cut, result.out, result.console)
                               : rewriter.processLines(first, result.out, result.console);
  return finishAfterFirstPiece(rewriter, text.substr(piece), std::move(result));
}

TEST(ParallelRewriter, GivesWhatOneRewriterGivesWhereverThePiecesAreCut) {
  const std::string note =
      "      <note>\n        <pitch>\n          <step>B</step>\n          <alter>-1</alter>\n"
      "          <octave>4</octave>\n        </pitch>\n      </note>\n";
  const std::string texts[] = {
      // One tag a line, with banners and a note spanning any cut.
      "<measure number=\"1\">\n" + note + note + "</measure>\n<measure number=\"2\">\n" + note +
          "</measure>\n",
      // Compact notes and a comment running over several lines.
      "<note><pitch><step>C</step><octave>4</octave></pitch></note>\n<!-- a\n<pitch>\nb -->\n"
      "<note><pitch><step>E</step><octave>5</octave></pitch></note>\n",
      // A failure late in the score: its line number counts every line.
      note + note + "<pitch><step>H</step><octave>4</octave></pitch>\n" + note,
      // A failure early, and a last line without a line feed.
      "<pitch><octave>4</octave></pitch>\n" + note + "<note/>",
      // A pitch element still open at the end.
      note + "        <pitch>\n          <step>C</step>\n",
  };
  for (const std::string& text : texts) {
    for (const std::size_t piece : lineStarts(text)) {
      const Result expected = inOrder(text, piece);
      for (const std::size_t cut : lineStarts(text)) {
        if (cut == 0 || cut > piece) continue;
        ASSERT_EQ(onTwoCores(text, piece, cut), expected)
            << "piece " << piece << ", cut " << cut << " of:\n"
            << text;
      }
    }
  }
}

TEST(ParallelRewriter, CutsWhereANoteOrMeasureStarts) {
  std::string lines(100, 'x');
  lines += "\n  <duration>1</duration>\n    <note>\n" + std::string(50, 'y') + "\n";
  EXPECT_EQ(cutPointOf(lines), lines.find("    <note>"));
  EXPECT_FALSE(cutPointOf(std::string(200, 'x') + "\n<type>half</type>\n"));
  EXPECT_FALSE(cutPointOf(""));
}

}  // namespace
}  // namespace notavo
