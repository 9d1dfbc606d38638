// The run of one score: names the output, streams the score through the
// scanner and writes the transposed score beside the input.
#ifndef NOTAVO_DRIVER_RUN_H_
#define NOTAVO_DRIVER_RUN_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console.h"

namespace notavo {

// A failed run: the file it concerns ("song.musicxml", "song.musicxml:12",
// or empty) and the reason, in plain ASCII.
struct RunFailure {
  std::string file;
  std::string reason;
};

class ScoreReader;

// Takes the transposed bytes of a score, in order.
using TextWriter = std::function<std::optional<RunFailure>(std::string_view bytes)>;

// Streams the score `reader` gives through the scanner: the transposed bytes
// to `write`, the trace and the range to `console`. A failure names
// `shownName`, with the line where there is one.
std::optional<RunFailure> transposeText(ScoreReader& reader, std::int64_t key, Console& console,
                                        const std::string& shownName, const TextWriter& write);

// Prints the names, transposes `inputName` (a score name, see score_name.h)
// by `key` semitones into the output file and prints the trace and the range
// on `console`. On failure nothing is left behind: no output, and an older
// file of the output's name untouched.
std::optional<RunFailure> runTransposition(const std::string& inputName, std::int64_t key,
                                           Console& console);

}  // namespace notavo

#endif  // NOTAVO_DRIVER_RUN_H_
