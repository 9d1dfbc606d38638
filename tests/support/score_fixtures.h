// Small scores for the tests of a musician's transposition: parts, keys and
// notes as text, and the requests the run makes.
#ifndef NOTAVO_TESTS_SUPPORT_SCORE_FIXTURES_H_
#define NOTAVO_TESTS_SUPPORT_SCORE_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/scan_test_support.h"

namespace notavo {

// A musician's transposition by `key` semitones, as the run asks for it.
inline TranspositionRequest full(std::int64_t key) {
  TranspositionRequest request;
  request.key = key;
  request.full = true;
  return request;
}
// To a new tonic, as the run asks for it.
inline TranspositionRequest toTonic(std::string_view tonic) {
  TranspositionRequest request = full(0);
  request.tonic = parseTonic(tonic);
  return request;
}

inline std::string part(const std::string& body, const std::string& id = "P1") {
  return "<part id=\"" + id + "\"><measure number=\"1\">" + body + "</measure></part>\n";
}
inline std::string keyOf(int fifths) {
  return "<attributes><key><fifths>" + std::to_string(fifths) + "</fifths></key></attributes>";
}
inline std::string pitch(const std::string& step, const std::string& alter, int octave) {
  return "<pitch><step>" + step + "</step>" +
         (alter.empty() ? "" : "<alter>" + alter + "</alter>") + "<octave>" +
         std::to_string(octave) + "</octave></pitch>";
}
inline std::string note(const std::string& step, const std::string& alter, int octave,
                        const std::string& rest = "") {
  return "<note>" + pitch(step, alter, octave) + rest + "</note>";
}

inline std::string outputOf(const std::string& score, const ScoreTransposition& mode) {
  const Transposed t = transpose(score, mode);
  EXPECT_FALSE(t.failure) << (t.failure ? t.failure->reason : "");
  return t.out;
}
inline std::string outputOf(const std::string& score, const TranspositionRequest& request) {
  return outputOf(score, asTheRunDoes(score, request));
}

}  // namespace notavo

#endif  // NOTAVO_TESTS_SUPPORT_SCORE_FIXTURES_H_
