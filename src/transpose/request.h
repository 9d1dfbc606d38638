// What a run asks of every score: the transposition, and the mark that
// names the outputs.
#ifndef NOTAVO_TRANSPOSE_REQUEST_H_
#define NOTAVO_TRANSPOSE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "music/pitch_range.h"
#include "music/transposition.h"

namespace notavo {

// -fit: the range a melody is moved into, its name as the console shows it
// ("alto", or empty for a range typed as pitches), and the part that holds
// the melody (empty: the first part with pitched notes).
struct FitRequest {
  PitchRange range;
  std::string rangeName;
  std::string melody;
};

// A request as the run carries it out: the transposition, the interval as
// typed ("M3"), which names the outputs, and the range to fit each score
// into, which chooses its amount.
struct RunRequest {
  TranspositionRequest how;
  std::string intervalName;
  std::optional<FitRequest> fit;
};

// True when the request needs an amount that was not given: it is then
// asked for at the prompt.
bool needsAmount(const RunRequest& request);

// The mark in an output's name for a score moved by `amount` semitones:
// "3", "M3", "diatonic2", "concert,3", with each part asked for ("3,P2").
std::string outputMarkOf(const RunRequest& request, std::int64_t amount);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_REQUEST_H_
