// A score fed to a scanner in pieces cut anywhere, for the tests and the
// fuzzer, which check that it comes out the same however it is cut.
#ifndef NOTAVO_TESTS_SUPPORT_SCAN_IN_PIECES_H_
#define NOTAVO_TESTS_SUPPORT_SCAN_IN_PIECES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/part_context.h"
#include "musicxml/score_scanner.h"

namespace notavo {

struct Transposed {
  std::string out;
  std::string console;
  std::optional<ScanFailure> failure;
  std::vector<ScanFailure> warnings;
  int lowest = 0, highest = 0;

  // All of it in one text, to compare outcomes.
  std::string summary() const;
};

// The transposition the run plans for `score` and `request` (the whole
// score read ahead as one piece).
ScoreTransposition asTheRunDoes(std::string_view score, const TranspositionRequest& request);

// Feeds `score` to a scanner in the pieces that `cuts` make, lines counted;
// `traced`: as a run that shows its trace, or as a quiet one.
Transposed transposeInPieces(std::string_view score, const ScoreTransposition& mode,
                             const std::vector<std::size_t>& cuts, bool traced = true);

}  // namespace notavo

#endif  // NOTAVO_TESTS_SUPPORT_SCAN_IN_PIECES_H_
