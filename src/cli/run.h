// The run of one score: names the output, streams the score's text through
// the scanner and writes the transposed score beside the input.
#ifndef NOTAVO_CLI_RUN_H_
#define NOTAVO_CLI_RUN_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/request.h"
#include "io/failure.h"
#include "io/file_system.h"
#include "io/score_container.h"
#include "music/transposition.h"

namespace notavo {

// Streams the text `reader` gives through the scanner: the transposed bytes
// to `write`, the trace and the range to `console`, what it let pass with a
// warning to `warnings`. A failure or warning names `shownName`, with the
// line where there is one.
std::optional<FileFailure> transposeText(ScoreReader& reader, const ScoreTransposition& how,
                                         Console& console, const std::string& shownName,
                                         const TextSink& write, std::vector<FileFailure>& warnings);

// Prints the names, transposes `inputName` (a score name, see score_name.h)
// as `request` asks into the output file and prints the trace and the range
// on `console`. On failure nothing is left behind: no output, and an older
// file of the output's name untouched.
// `runInputs` are the files of every score of the run: an output that is one
// of them is refused, before anything is written. What the score let pass
// with a warning goes to `warnings`. The output's name carries the mark of
// what was done (request.h).
std::optional<FileFailure> runTransposition(const std::string& inputName, const RunRequest& request,
                                            std::span<const FileId> runInputs, Console& console,
                                            std::vector<FileFailure>& warnings);

}  // namespace notavo

#endif  // NOTAVO_CLI_RUN_H_
