// An independent judge of a musician's transposition, written from its rules
// with an XML parser: every key, note, accidental, chord symbol and fret as
// the rules say, everything else unchanged.
#ifndef NOTAVO_TESTS_FULL_ORACLE_H_
#define NOTAVO_TESTS_FULL_ORACLE_H_

#include <optional>
#include <string>
#include <vector>

#include "score_oracle.h"

namespace notavo::testing {

// The interval of a new tonic: letter steps and semitones, for every part.
struct FixedInterval {
  int steps;
  int semitones;
};

// What else the user chose: a new tonic's interval, steps within the key in
// place of an amount, and the parts moved (by id; none: all).
struct FullChoices {
  std::optional<FixedInterval> fixed;
  std::optional<int> diatonic;
  std::vector<std::string> parts;
};

// True when `output` is `input` transposed in full by `semitones` (one
// interval from the concert key for every part), or by `fixed`, a new
// tonic's interval.
Verdict judgeFullTransposition(const std::string& input, const std::string& output, int semitones,
                               std::optional<FixedInterval> fixed = std::nullopt);
// The same for the choices made: with `diatonic`, every note that many
// letters within the key in force on its staff, keys unchanged; with
// `parts`, every other part unchanged.
Verdict judgeFullTransposition(const std::string& input, const std::string& output, int semitones,
                               const FullChoices& choices);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_FULL_ORACLE_H_
