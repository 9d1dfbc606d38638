/*
 * Plans the transposition of a score held in memory, then scans it cut at given offsets and
 * gathers the outcome in a record that flattens to one string, so that two runs compare with a
 * single equality.
 */
#include "support/scan_in_pieces.h"

#include <variant>

#include "transpose/plan.h"

namespace notavo {

std::string Transposed::summary() const {
  const auto place = [](const ScanFailure& at) {
    return std::to_string(at.offset) + ":" + std::to_string(at.line.value_or(0)) + ":" + at.reason;
  };
  std::string warned;
  for (const ScanFailure& warning : warnings) warned += place(warning) + ";";
  // A failed run shows the failure instead of output and range, so runs that fail alike compare
  // equal even if one wrote more before stopping.
  return console + "|" + warned + "|" +
         (failure ? place(*failure)
                  : out + "|" + std::to_string(lowest) + "-" + std::to_string(highest));
}

ScoreTransposition asTheRunDoes(std::string_view score, const TranspositionRequest& request) {
  const std::variant<ScorePlan, std::string> plan = planText(score, RunRequest{request, {}, {}});
  // A score that lacks a part asked for is refused by the run; here it
  // moves nothing.
  if (std::holds_alternative<std::string>(plan)) {
    ScoreTransposition how;
    how.only.emplace();
    return how;
  }
  return std::get<ScorePlan>(plan).how;
}

Transposed transposeInPieces(std::string_view score, const ScoreTransposition& mode,
                             const std::vector<std::size_t>& cuts, bool traced) {
  ScoreScanner scanner(mode, true, traced);
  Transposed result;
  OutputBuffer out, console;
  std::size_t from = 0;
  bool going = true;
  std::string piece;
  for (const std::size_t cut : cuts) {
    // Cuts must rise and stay within the score: 3 and 5 in 8 bytes give pieces of 3 and 2, and 3
    // after the loop.
    piece = score.substr(from, cut - from);
    // After the first refusal the scanner is neither fed again nor finished.
    going = going && scanner.feed(piece, out, console);
    from = cut;
  }
  piece = score.substr(from);
  going = going && scanner.feed(piece, out, console);
  if (going) scanner.finish(out, console);
  result.out = out.view();
  result.console = console.view();
  result.failure = scanner.failure();
  result.warnings = scanner.warnings();
  result.lowest = scanner.range().lowest;
  result.highest = scanner.range().highest;
  return result;
}

}  // namespace notavo
