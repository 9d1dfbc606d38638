// The run of one score as planned: its text streamed through the scanner,
// the transposed bytes written out, the trace handed on as it is made.
#ifndef NOTAVO_TRANSPOSE_RUN_H_
#define NOTAVO_TRANSPOSE_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/score_container.h"
#include "io/score_reader.h"
#include "io/score_writer.h"
#include "music/transposition.h"
#include "musicxml/part_context.h"
#include "transpose/plan.h"

namespace notavo {

// Takes the trace (banners, notes, the range) in pieces, in order.
using TraceSink = std::function<void(std::string_view bytes)>;

// What a run leaves to be told: its failure, if any, and what it let pass
// with a warning. Each names the score's file, with the line where there is
// one.
struct RunOutcome {
  std::optional<FileFailure> failure;
  std::vector<FileFailure> warnings;
  bool asItIs = false;  // the score is already as asked (-fit chose 0): nothing was written
  // -for: the notes of each part written for the instrument outside its range.
  std::vector<PartContext::OutOfRange> outOfRange;
};

// Streams the text `reader` gives through the scanner as `how` says: the
// transposed bytes to `write`, the trace and the range to `trace`. Failures
// and warnings name `shownName`. With `quiet`, the trace of measures and
// notes is left out.
RunOutcome transposeText(ScoreReader& reader, const ScoreTransposition& how,
                         const std::string& shownName, const TextSink& write,
                         const TraceSink& trace, bool quiet = false);

// Makes the transposed score `plan` says of `score` in `writer`, for
// `outputName`; the caller commits the writer.
RunOutcome runPlan(const ScorePlan& plan, ScoreContainer& score, const std::string& outputName,
                   ScoreWriter& writer, const TraceSink& trace, bool quiet = false);

// Lets go of what the calling thread keeps from one score for its next (the
// tables of moved pitches); a thread that ran scores calls it before it
// ends.
void letGoOfWhatThisThreadKept();

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_RUN_H_
