// Micro benchmarks of the path every byte takes: the scanner on scores held in
// memory, with no file in the way.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "musicxml/score_scanner.h"

namespace {

// Both shapes hold the same F sharp in octave 4 and the same duration, so the two pitch benchmarks
// differ only in line breaks and blanks.
std::string pitchNote(bool compact) {
  if (compact) {
    return "      <note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch>"
           "<duration>1</duration><type>quarter</type></note>\n";
  }
  return "      <note>\n        <pitch>\n          <step>F</step>\n          <alter>1</alter>\n"
         "          <octave>4</octave>\n        </pitch>\n        <duration>1</duration>\n"
         "        <type>quarter</type>\n      </note>\n";
}

enum class Content { kPlainLines, kMeasureLines, kOneTagPerLine, kCompact, kExample };

// The example score with its measures repeated to about `size` bytes.
std::string example(std::size_t size) {
  // Binary mode keeps the line ends as they are in the file. A file that cannot be opened leaves
  // the text empty, which transpose reports.
  std::ifstream file(NOTAVO_EXAMPLE, std::ios::binary);
  std::ostringstream read;
  if (file) read << file.rdbuf();
  const std::string whole = read.str();
  const std::size_t measure = whole.find("<measure"), part = whole.find("</part>");
  // Without a measure followed by the end of a part there is nothing to repeat, so the score comes
  // back once, whatever `size` asks.
  if (measure == std::string::npos || part == std::string::npos || part < measure) return whole;
  // Both cuts fall at line starts, so a copy takes its indentation along. With no newline before
  // the tag, rfind gives npos and adding 1 wraps to 0, the start of the text.
  const std::size_t first = whole.rfind('\n', measure) + 1;
  const std::size_t last = whole.rfind('\n', part) + 1;
  std::string text(whole, 0, first);
  while (text.size() < size) text.append(whole, first, last - first);
  return text.append(whole, last);
}

// About a megabyte of score (three of the example).
std::string score(Content content) {
  if (content == Content::kExample) return example(std::size_t{3} << 20);
  std::string text;
  for (int m = 1; text.size() < (1u << 20); ++m) {
    switch (content) {
      case Content::kPlainLines:
        text += "        <duration>1</duration>\n        <type>quarter</type>\n";
        break;
      case Content::kMeasureLines:
        text += "    <measure number=\"" + std::to_string(m) + "\">\n    </measure>\n";
        break;
      // kExample has already returned above; its label only keeps the switch complete.
      case Content::kExample:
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

// The whole text fed to a scanner in pieces of 256 KiB.
void transpose(benchmark::State& state, Content content) {
  // Built outside the timed loop, so that only the scanning is measured.
  const std::string text = score(content);
  if (text.empty()) {
    state.SkipWithError("the example score could not be read: " NOTAVO_EXAMPLE);
    return;
  }
  notavo::OutputBuffer out, console;
  std::string piece;
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  for (auto _ : state) {
    // A scanner carries its state from piece to piece up to finish, so each pass needs a new one.
    notavo::ScoreScanner scanner(notavo::ScoreTransposition{3, std::nullopt});
    out.clear();
    console.clear();
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      // The last piece may be short: a text just over 1 MiB makes four full pieces and a small
      // fifth. The copy into `piece` is part of the time measured.
      piece.assign(text, at, kPiece);
      benchmark::DoNotOptimize(scanner.feed(piece, out, console));
    }
    benchmark::DoNotOptimize(scanner.finish(out, console));
    benchmark::DoNotOptimize(out.view().data());
  }
  // Counts the bytes of the score read, not those written.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(transpose, PlainLines, Content::kPlainLines);
BENCHMARK_CAPTURE(transpose, MeasureLines, Content::kMeasureLines);
BENCHMARK_CAPTURE(transpose, PitchBlocksOneTagPerLine, Content::kOneTagPerLine);
BENCHMARK_CAPTURE(transpose, PitchBlocksCompact, Content::kCompact);
BENCHMARK_CAPTURE(transpose, TheExampleRepeated, Content::kExample);

}  // namespace

BENCHMARK_MAIN();
