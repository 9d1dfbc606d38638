// How far a run over many scores has got, on a terminal: one line on
// standard error, redrawn in place (scores and bytes done of the total, the
// rate, the time left) and cleared before anything else is shown and at the
// end. Never drawn into a pipe or a file.
#ifndef NOTAVO_CLI_PROGRESS_LINE_H_
#define NOTAVO_CLI_PROGRESS_LINE_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace notavo {

// The line for `done` of `total` scores and `doneBytes` of `totalBytes`,
// `seconds` into the run: "notavo: 120/2000 scores, 6.1/100.0 MB, 25.3 MB/s,
// 0:04 left".
std::string progressText(std::size_t done, std::size_t total, std::uint64_t doneBytes,
                         std::uint64_t totalBytes, double seconds);

class ProgressLine {
 public:
  // For `scores` scores of `bytes` bytes in all, drawn on `terminal`.
  ProgressLine(std::FILE* terminal, std::size_t scores, std::uint64_t bytes);

  // A score has ended, `bytes` of it read.
  void scoreDone(std::uint64_t bytes);
  // Draws the line anew, a few times a second at most.
  void draw();
  // Takes the line off the terminal, for other text or for good.
  void clear();

 private:
  std::FILE* terminal_;
  std::size_t total_, done_ = 0;
  std::uint64_t totalBytes_, doneBytes_ = 0;
  std::chrono::steady_clock::time_point start_, drawn_;
  std::size_t shown_ = 0;  // the length of the line on the terminal; 0: none
};

}  // namespace notavo

#endif  // NOTAVO_CLI_PROGRESS_LINE_H_
