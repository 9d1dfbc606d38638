#include "music/transposition.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

ScoreKeys keysOf(std::vector<std::pair<std::int64_t, std::int64_t>> writtenAndSounding) {
  ScoreKeys keys;
  int part = 0;
  for (const auto& [written, sounding] : writtenAndSounding) {
    keys.parts.push_back(PartKey{"P" + std::to_string(++part), written, "", sounding});
  }
  return keys;
}

TranspositionRequest fullBy(std::int64_t semitones) {
  TranspositionRequest request;
  request.key = semitones;
  request.full = true;
  return request;
}

TranspositionRequest fullTo(std::optional<Tonic> tonic) {
  TranspositionRequest request;
  request.full = true;
  request.tonic = tonic;
  return request;
}

TEST(Transposition, OneIntervalFromTheConcertKey) {
  struct Case {
    std::int64_t fifths, semitones;
    std::int64_t steps, newFifths;
  };
  for (const Case& c : {
           Case{0, 1, 1, -5},    // C +1: D flat
           Case{0, 6, 3, 6},     // C +6: F sharp
           Case{0, -6, -3, -6},  // C -6: G flat
           Case{3, 2, 1, 5},     // A +2: B
           Case{-2, 8, 5, -6},   // B flat +8: G flat
           Case{6, 12, 7, 6},    // F sharp +12: F sharp an octave up
           Case{-3, 3, 2, -6},   // E flat +3: G flat, a tie kept on the flat side
           Case{2, 4, 2, 6},     // D +4: F sharp, a tie kept on the sharp side
           Case{0, -1, -1, 5},   // C -1: B
           Case{2, -3, -2, 5},   // D -3: B
       }) {
    const TranspositionRequest request = fullBy(c.semitones);
    const ScoreTransposition how = transpositionOf(request, keysOf({{c.fifths, c.fifths}}));
    ASSERT_TRUE(how.full);
    EXPECT_EQ(how.full->interval.steps, c.steps) << c.fifths << " by " << c.semitones;
    EXPECT_EQ(c.fifths + how.full->interval.fifths(), c.newFifths);
  }
}

TEST(Transposition, TheConcertKeyIsTheFirstPartsAtSoundingPitch) {
  // A B flat clarinet written in D (sounding C) first, then a piano in C: by
  // +1 the concert key is D flat for both, the clarinet in E flat.
  const TranspositionRequest up = fullBy(1);
  const ScoreTransposition how = transpositionOf(up, keysOf({{2, 0}, {0, 0}}));
  EXPECT_EQ(how.full->interval.steps, 1);
  // No key at all: C.
  EXPECT_EQ(transpositionOf(up, ScoreKeys{}).full->interval.steps, 1);
}

TEST(Transposition, ATieGoesWhereMorePartsReadWell) {
  // A B flat trumpet (written D) and an E flat horn (written A) beside a
  // piano in C, by +6: concert G flat puts them in A flat and E flat, F sharp
  // would put them in G sharp and D sharp.
  const TranspositionRequest tritone = fullBy(6);
  const ScoreKeys band = keysOf({{0, 0}, {2, 0}, {3, 0}});
  EXPECT_FALSE(keysSuffice(tritone, keysOf({{0, 0}})));  // a tie: every part counts
  const ScoreTransposition how = transpositionOf(tritone, band);
  EXPECT_EQ(0 + how.full->interval.fifths(), -6);
  // The piano alone: the way it moves, F sharp.
  EXPECT_EQ(transpositionOf(tritone, keysOf({{0, 0}})).full->interval.fifths(), 6);
  // At a tie the look ends once every part listed has shown its key.
  ScoreKeys listed = keysOf({{0, 0}});
  listed.listed = {{"P1", "", ""}, {"P2", "", ""}};
  EXPECT_FALSE(keysSuffice(tritone, listed));
  listed.parts.push_back(PartKey{"P2", 2, "", 0});
  EXPECT_TRUE(keysSuffice(tritone, listed));
  // No tie, no need to look further.
  EXPECT_TRUE(keysSuffice(fullBy(2), keysOf({{0, 0}})));
}

TEST(Transposition, ANewTonicKeepsItsKeyAsAsked) {
  const TranspositionRequest toCSharp = fullTo(parseTonic("C#"));
  const ScoreTransposition how = transpositionOf(toCSharp, keysOf({{0, 0}}));
  EXPECT_EQ(how.full->keptFifths, 7);
  EXPECT_EQ(how.key, 1);
  // From the concert key, not a transposing part's written one.
  const ScoreTransposition fromConcert = transpositionOf(fullTo(parseTonic("G")), keysOf({{2, 0}}));
  EXPECT_EQ(fromConcert.key, -5);  // C to G, down a fourth
}

}  // namespace
}  // namespace notavo
