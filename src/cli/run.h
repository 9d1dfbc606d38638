// The run of one score: names the output, streams the score's text through
// the scanner and writes the transposed score beside the input.
#ifndef NOTAVO_CLI_RUN_H_
#define NOTAVO_CLI_RUN_H_

#include <functional>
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
// line where there is one. With `quiet`, the trace of measures and notes is
// left out.
std::optional<FileFailure> transposeText(ScoreReader& reader, const ScoreTransposition& how,
                                         Console& console, const std::string& shownName,
                                         const TextSink& write, std::vector<FileFailure>& warnings,
                                         bool quiet = false);

// One score of a run: the file read, the name the console shows for it (the
// file's, or "-" for standard input, whose output is then named "-" too),
// where its output goes (empty: beside it), and what the whole run shares.
struct ScoreRun {
  std::string input;
  std::string shown;
  std::string outputFolder;
  bool quiet = false;                 // no trace of measures and notes
  std::span<const FileId> runInputs;  // every score of the run
  // Claims an output for this score: false when another score of the run
  // has claimed it already. None: no other score can.
  std::function<bool(const std::string& output)> claimOutput;
};

// Prints the names, transposes the score (a score name, see score_name.h)
// as `request` asks into the output file and prints the trace and the range
// on `console`. On failure nothing is left behind: no output, and an older
// file of the output's name untouched. An output that is one of the run's
// inputs, or another score's output, is refused before anything is written.
// What the score let pass with a warning goes to `warnings`. The output's
// name carries the mark of what was done (request.h); `outputName` is set to
// it once it is known.
std::optional<FileFailure> runTransposition(const ScoreRun& score, const RunRequest& request,
                                            Console& console, std::vector<FileFailure>& warnings,
                                            std::string& outputName);

}  // namespace notavo

#endif  // NOTAVO_CLI_RUN_H_
