// Test support: a score transposed whole, expected to come out the same in
// pieces cut anywhere.
#ifndef NOTAVO_TESTS_SUPPORT_SCAN_TEST_SUPPORT_H_
#define NOTAVO_TESTS_SUPPORT_SCAN_TEST_SUPPORT_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/scan_in_pieces.h"

namespace notavo {

// Transposes `score` whole, and checks (as a test expectation) that it comes
// out the same however it is cut into pieces: in two at every place, and a
// byte at a time, for scores of up to 4 KiB; and that a quiet run makes the
// same of it with no trace at all.
Transposed transpose(std::string_view score, const ScoreTransposition& mode);
inline Transposed transpose(std::string_view score, std::int64_t key) {
  ScoreTransposition plain;
  plain.key = key;
  return transpose(score, plain);
}
// The same, as the run transposes it for `request`.
inline Transposed transpose(std::string_view score, const TranspositionRequest& request) {
  return transpose(score, asTheRunDoes(score, request));
}

}  // namespace notavo

#endif  // NOTAVO_TESTS_SUPPORT_SCAN_TEST_SUPPORT_H_
