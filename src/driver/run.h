// The run: names the output, streams the score through the rewriter and
// writes the transposed score beside the input.
#ifndef NOTAVO_DRIVER_RUN_H_
#define NOTAVO_DRIVER_RUN_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// A failed run: the file it concerns ("song.musicxml", "song.musicxml:12",
// or empty) and the reason, in plain ASCII.
struct RunFailure {
  std::string file;
  std::string reason;
};

// The input name without its last nine bytes (the ".musicxml"); the name
// must be at least that long.
std::string baseNameOf(std::string_view inputName);

// "<base>(<key>).musicxml": beside the input, with the amount in the name.
std::string outputNameOf(std::string_view baseName, std::int64_t key);

// Prints the names, transposes `inputName` by `key` semitones into the output
// file and prints the trace and the range on `console`. On failure nothing is
// left behind: no output, and an older file of the output's name untouched.
std::optional<RunFailure> runTransposition(const std::string& inputName, std::int64_t key,
                                           std::FILE* console);

}  // namespace notavo

#endif  // NOTAVO_DRIVER_RUN_H_
