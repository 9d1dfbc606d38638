// Transposes on two cores: a piece of lines is cut in two where a note
// starts, the second part goes to a second rewriter on the helper thread,
// and its result is taken only when the first part ends at rest, exactly
// where the second rewriter began. Otherwise the second part is done again
// in order. Either way the output, trace, range and failures are those of
// one rewriter taking every line in turn.
#ifndef NOTAVO_DRIVER_PARALLEL_REWRITER_H_
#define NOTAVO_DRIVER_PARALLEL_REWRITER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/helper_thread.h"
#include "transpose/pitch_block_rewriter.h"

namespace notavo {

// Where to cut `lines` in two: the start of a line at about `share` of the
// way (0.5 is the middle) that opens a note or a measure, so that the line
// before it most likely ends outside any pitch element. Nothing when no such
// line is found.
std::optional<std::size_t> cutPointOf(std::string_view lines, double share = 0.5);

class ParallelRewriter {
 public:
  ParallelRewriter(std::int64_t key, HelperThread& helper);
  // Waits for work still on the helper (left there only when an exception
  // cut a piece short), since that work uses this object.
  ~ParallelRewriter();
  ParallelRewriter(const ParallelRewriter&) = delete;
  ParallelRewriter& operator=(const ParallelRewriter&) = delete;

  // As PitchBlockRewriter::processLines.
  std::optional<RewriteFailure> processLines(std::string_view lines, std::string& out,
                                             std::string& console);
  // As processLines, cut at `cut` (a line start) instead of where
  // cutPointOf says; for tests.
  std::optional<RewriteFailure> processLinesCutAt(std::string_view lines, std::size_t cut,
                                                  std::string& out, std::string& console);

  std::optional<RewriteFailure> finish() const { return rewriter_.finish(); }
  int lowestPitch() const { return rewriter_.lowestPitch(); }
  int highestPitch() const { return rewriter_.highestPitch(); }

 private:
  std::int64_t key_;
  HelperThread& helper_;
  PitchBlockRewriter rewriter_;
  // The share of each piece done on the calling thread: it grows while the
  // helper, which also writes, keeps this thread waiting, and shrinks while
  // the helper is done first.
  double share_ = 0.5;

  // The second part's work, done on the helper thread.
  PitchBlockRewriter later_;
  std::string laterOut_, laterConsole_;
  std::optional<std::uint64_t> pending_;  // the helper's ticket for that work
};

}  // namespace notavo

#endif  // NOTAVO_DRIVER_PARALLEL_REWRITER_H_
