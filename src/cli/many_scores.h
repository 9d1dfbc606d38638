// A run of many scores: each transposed in turn, or several at once, each
// score's console block shown whole and in order, a progress line on a
// terminal, and a summary at the end.
#ifndef NOTAVO_CLI_MANY_SCORES_H_
#define NOTAVO_CLI_MANY_SCORES_H_

#include <cstddef>
#include <cstdio>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/score_list.h"
#include "transpose/request.h"

namespace notavo {

// Transposes `scores` as `request` asks, `options.jobs` at once (one per
// core where not given), showing the
// console on `console` and failures on `errors` in `charset`. A run of more
// than one score, or of one beside `otherFailures` (names and folders
// refused before the run), ends with a summary line on `errors`, which
// counts `passedOver` and `otherFailures` too.
// True when every score was transposed and the console took everything.
bool runScores(const std::vector<ScoreJob>& scores, std::size_t passedOver,
               std::size_t otherFailures, const RunRequest& request, const RunOptions& options,
               std::FILE* console, std::FILE* errors, ConsoleCharset charset);

// The line that reports a failure: "notavo: FILE: reason\n".
std::string failureLine(const FileFailure& failure);

}  // namespace notavo

#endif  // NOTAVO_CLI_MANY_SCORES_H_
