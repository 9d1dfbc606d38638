/*
 * Scans a score uncut with its trace on, and holds quiet and cut runs to the summary of that one.
 */
#include "support/scan_test_support.h"

#include <gtest/gtest.h>

namespace notavo {

Transposed transpose(std::string_view score, const ScoreTransposition& key) {
  const Transposed whole = transposeInPieces(score, key, {});
  Transposed untraced = whole;
  untraced.console.clear();
  EXPECT_EQ(transposeInPieces(score, key, {}, false).summary(), untraced.summary())
      << "quiet: " << score.substr(0, 80);
  // Each cut means a whole new scan, 4097 of them for 4096 bytes, so time grows with the square of
  // the length and longer scores get the quiet check alone.
  if (score.size() <= 4096) {
    for (std::size_t cut = 0; cut <= score.size(); ++cut) {
      EXPECT_EQ(transposeInPieces(score, key, {cut}).summary(), whole.summary())
          << "cut at " << cut << " of " << score.substr(0, 80);
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < score.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(transposeInPieces(score, key, everyByte).summary(), whole.summary())
        << "a byte at a time: " << score.substr(0, 80);
  }
  return whole;
}

}  // namespace notavo
