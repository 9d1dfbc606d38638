// The run of one score of the command line: its names shown, its plan made,
// its output named, claimed and written beside the input or into a folder.
#ifndef NOTAVO_CLI_RUN_H_
#define NOTAVO_CLI_RUN_H_

#include <functional>
#include <span>
#include <string>

#include "cli/console.h"
#include "io/file_system.h"
#include "transpose/request.h"
#include "transpose/run.h"

namespace notavo {

// One score of a run: the file read, the name the console shows for it (the
// file's, or "-" for standard input, whose output is then named "-" too),
// where its output goes (empty: beside it; a folder the run has made), and
// what the whole run shares.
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
// The output's name carries the plan's mark; `outputName` is set to it once
// it is known.
RunOutcome runTransposition(const ScoreRun& score, const RunRequest& request, Console& console,
                            std::string& outputName);

}  // namespace notavo

#endif  // NOTAVO_CLI_RUN_H_
