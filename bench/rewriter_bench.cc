// Micro benchmarks of the rewriter on scores held in memory.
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

std::string score(bool compact) {
  std::string text;
  for (int m = 1; m <= 2000; ++m) {
    text += "    <measure number=\"" + std::to_string(m) + "\">\n";
    for (int n = 0; n < 4; ++n) text += pitchNote(compact);
    text += "    </measure>\n";
  }
  return text;
}

void transposeScore(benchmark::State& state, bool compact) {
  const std::string text = score(compact);
  std::string out, console;
  for (auto _ : state) {
    notavo::PitchBlockRewriter rewriter(3);
    out.clear();
    console.clear();
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t length = rest.find('\n') + 1;
      benchmark::DoNotOptimize(rewriter.processLine(rest.substr(0, length), out, console));
      rest.remove_prefix(length);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_OneTagPerLine(benchmark::State& state) { transposeScore(state, false); }
void BM_CompactNotes(benchmark::State& state) { transposeScore(state, true); }
BENCHMARK(BM_OneTagPerLine);
BENCHMARK(BM_CompactNotes);

}  // namespace

BENCHMARK_MAIN();
