// An independent judge of a musician's transposition, written from its rules
// with an XML parser: every key, note, accidental, chord symbol and fret as
// the rules say, everything else unchanged.
#ifndef NOTAVO_TESTS_FULL_ORACLE_H_
#define NOTAVO_TESTS_FULL_ORACLE_H_

#include <optional>
#include <string>

#include "score_oracle.h"

namespace notavo::testing {

// The interval of a new tonic: letter steps and semitones, for every part.
struct FixedInterval {
  int steps;
  int semitones;
};

// True when `output` is `input` transposed in full by `semitones` (one
// interval from the concert key for every part), or by `fixed`, a new
// tonic's interval.
Verdict judgeFullTransposition(const std::string& input, const std::string& output, int semitones,
                               std::optional<FixedInterval> fixed = std::nullopt);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_FULL_ORACLE_H_
