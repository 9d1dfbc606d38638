// What the command line asks of every score, checked before any file is
// touched: the amount or interval, the musician's choices, the parts, and
// the mark that names the outputs.
#ifndef NOTAVO_CLI_REQUEST_H_
#define NOTAVO_CLI_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command_line.h"
#include "io/failure.h"
#include "music/transposition.h"

namespace notavo {

// A request as the run carries it out: the transposition, and the interval
// as typed ("M3"), which names the outputs.
struct RunRequest {
  TranspositionRequest how;
  std::string intervalName;
};

// The request the arguments make, or the refusal of a choice that does not
// exist or of two that cannot go together, naming the option.
std::variant<RunRequest, FileFailure> requestOf(const CommandLine& commandLine);

// True when the request needs an amount that was not given: it is then
// asked for at the prompt.
bool needsAmount(const RunRequest& request);

// The mark in an output's name for a score moved by `amount` semitones:
// "3", "M3", "diatonic2", "concert,3", with each part asked for ("3,P2").
std::string outputMarkOf(const RunRequest& request, std::int64_t amount);

}  // namespace notavo

#endif  // NOTAVO_CLI_REQUEST_H_
