// What a run is asked for and what that makes of one score: by how many
// semitones it moves, and whether it is spelled as a musician spells it.
#ifndef NOTAVO_MUSIC_TRANSPOSITION_H_
#define NOTAVO_MUSIC_TRANSPOSITION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "music/spelled_interval.h"

namespace notavo {

// A key signature's fifths and mode (empty without one).
struct KeySignature {
  std::int64_t fifths = 0;
  std::string mode;
};

// How a score's amount is spelled in full: each part choosing its interval
// from its first key, or one interval for every part.
struct FullTransposition {
  std::optional<SpelledInterval> everyPart;  // set for a new tonic
};

// How a score is transposed: by `key` semitones, and as a musician would
// when `full` is set.
struct ScoreTransposition {
  std::int64_t key = 0;
  std::optional<FullTransposition> full;
};

// How the scores are to be transposed, as the command line asks.
struct TranspositionRequest {
  std::int64_t key = 0;        // semitones; found for each score with a tonic
  bool full = false;           // a musician's transposition
  std::optional<Tonic> tonic;  // the new tonic (implies full)
};

// The transposition of a score whose first key signature is `firstKey`.
ScoreTransposition transpositionOf(const TranspositionRequest& request,
                                   const KeySignature& firstKey);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_TRANSPOSITION_H_
