// Transposes on two cores: a piece of lines is cut in two where a note
// starts, the second half goes to a second rewriter on a thread of its own,
// and its result is taken only when the first half ends at rest, exactly
// where the second rewriter began. Otherwise the second half is done again
// in order. Either way the output, trace, range and failures are those of
// one rewriter taking every line in turn.
#ifndef NOTAVO_DRIVER_PARALLEL_REWRITER_H_
#define NOTAVO_DRIVER_PARALLEL_REWRITER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "transpose/pitch_block_rewriter.h"

namespace notavo {

// Where to cut `lines` in two: the start of a line, near the middle, that
// opens a note or a measure, so that the line before it most likely ends
// outside any pitch element. Nothing when no such line is found.
std::optional<std::size_t> cutPointOf(std::string_view lines);

class ParallelRewriter {
 public:
  explicit ParallelRewriter(std::int64_t key);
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
  void runWorker();

  std::int64_t key_;
  PitchBlockRewriter rewriter_;

  // The second half's work, done on the worker thread.
  PitchBlockRewriter later_;
  std::string laterOut_, laterConsole_;
  std::string_view laterLines_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool workPending_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace notavo

#endif  // NOTAVO_DRIVER_PARALLEL_REWRITER_H_
