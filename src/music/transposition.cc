#include "music/transposition.h"

namespace notavo {

ScoreTransposition transpositionOf(const TranspositionRequest& request,
                                   const KeySignature& firstKey) {
  if (!request.full) return ScoreTransposition{request.key, std::nullopt};
  if (!request.tonic) {
    return ScoreTransposition{request.key, FullTransposition{std::nullopt}};
  }
  const SpelledInterval interval =
      intervalBetweenTonics(tonicOfKey(firstKey.fifths, firstKey.mode), *request.tonic);
  return ScoreTransposition{interval.semitones, FullTransposition{interval}};
}

}  // namespace notavo
