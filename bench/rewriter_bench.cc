// Micro benchmarks of the path every line takes: the rewriter on scores held
// in memory, with no file in the way.
#include <benchmark/benchmark.h>

#include <string>

#include "transpose/pitch_block_rewriter.h"

namespace {

std::string pitchNote(bool compact) {
  if (compact) {
    return "      <note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch>"
           "<duration>1</duration><type>quarter</type></note>\n";
  }
  return "      <note>\n        <pitch>\n          <step>F</step>\n          <alter>1</alter>\n"
         "          <octave>4</octave>\n        </pitch>\n        <duration>1</duration>\n"
         "        <type>quarter</type>\n      </note>\n";
}

enum class Content { kPlainLines, kMeasureLines, kOneTagPerLine, kCompact };

// About a megabyte of score.
std::string score(Content content) {
  std::string text;
  for (int m = 1; text.size() < (1u << 20); ++m) {
    switch (content) {
      case Content::kPlainLines:
        text += "        <duration>1</duration>\n        <type>quarter</type>\n";
        break;
      case Content::kMeasureLines:
        text += "    <measure number=\"" + std::to_string(m) + "\">\n    </measure>\n";
        break;
      case Content::kOneTagPerLine:
      case Content::kCompact:
        text += "    <measure number=\"" + std::to_string(m) + "\">\n";
        for (int n = 0; n < 4; ++n) text += pitchNote(content == Content::kCompact);
        text += "    </measure>\n";
        break;
    }
  }
  return text;
}

// The whole text at once, as the run hands over what it has read; or one
// line at a time.
void transpose(benchmark::State& state, Content content, bool lineByLine) {
  const std::string text = score(content);
  std::string out, console;
  for (auto _ : state) {
    notavo::PitchBlockRewriter rewriter(3);
    out.clear();
    console.clear();
    if (lineByLine) {
      std::string_view rest = text;
      while (!rest.empty()) {
        const std::size_t length = rest.find('\n') + 1;
        benchmark::DoNotOptimize(rewriter.processLine(rest.substr(0, length), out, console));
        rest.remove_prefix(length);
      }
    } else {
      benchmark::DoNotOptimize(rewriter.processLines(text, out, console));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// processLines, as the run calls it, and processLine a line at a time.
BENCHMARK_CAPTURE(transpose, PlainLines, Content::kPlainLines, false);
BENCHMARK_CAPTURE(transpose, MeasureLines, Content::kMeasureLines, false);
BENCHMARK_CAPTURE(transpose, PitchBlocksOneTagPerLine, Content::kOneTagPerLine, false);
BENCHMARK_CAPTURE(transpose, PitchBlocksCompact, Content::kCompact, false);
BENCHMARK_CAPTURE(transpose, PlainLinesLineByLine, Content::kPlainLines, true);
BENCHMARK_CAPTURE(transpose, MeasureLinesLineByLine, Content::kMeasureLines, true);
BENCHMARK_CAPTURE(transpose, PitchBlocksLineByLine, Content::kOneTagPerLine, true);

}  // namespace

BENCHMARK_MAIN();
