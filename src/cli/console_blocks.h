// The console of a run of many scores, some transposed at once: each score's
// block (names, trace, range, warnings, failure) is shown whole and in the
// order the scores were given. The block of the first score not yet shown
// goes out as it is made; the others wait in memory, and a score whose block
// grows past a few megabytes waits for its turn.
#ifndef NOTAVO_CLI_CONSOLE_BLOCKS_H_
#define NOTAVO_CLI_CONSOLE_BLOCKS_H_

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"

namespace notavo {

class ProgressLine;

class ConsoleBlocks {
 public:
  // Blocks for `count` scores, shown on `console` (the trace) and `errors`
  // (warnings and failures); `progress`, when set, is cleared from the
  // terminal before anything is shown and redrawn as scores end.
  ConsoleBlocks(Console& console, std::FILE* errors, std::size_t count,
                ProgressLine* progress = nullptr);

  // Adds console text to the block of score `score`.
  void write(std::size_t score, std::string_view bytes);
  // Adds a line of standard error (a warning, a failure) to it.
  void writeError(std::size_t score, std::string_view line);
  // Shows what score `score` has written when it is its turn, and the
  // console's first failure so far (a reader gone away is none).
  std::optional<std::string> flush(std::size_t score);
  // The block of score `score` is whole; `bytes` of the score were read.
  void end(std::size_t score, std::uint64_t bytes);

  // The console's first failure (a reader gone away is none).
  std::optional<std::string> failure();

 private:
  struct Piece {
    bool error;
    std::string bytes;
  };
  struct Block {
    std::vector<Piece> pieces;
    std::size_t size = 0;
    bool ended = false;
  };
  // With the lock held: shows a piece, or keeps it until its block's turn.
  void add(std::unique_lock<std::mutex>& lock, std::size_t score, bool error,
           std::string_view bytes);
  void show(bool error, std::string_view bytes);

  Console& console_;
  std::FILE* errors_;
  ProgressLine* progress_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::vector<Block> blocks_;
  std::size_t head_ = 0;  // the first score whose block has not been shown whole
};

// The console of score `score` of a run of many, shown in its block.
class BlockConsole : public Console {
 public:
  BlockConsole(ConsoleBlocks& blocks, std::size_t score, ConsoleCharset charset)
      : Console(charset), blocks_(blocks), score_(score) {}

  void write(std::string_view bytes) override { blocks_.write(score_, bytes); }
  std::optional<std::string> flush() override { return blocks_.flush(score_); }

 private:
  ConsoleBlocks& blocks_;
  std::size_t score_;
};

}  // namespace notavo

#endif  // NOTAVO_CLI_CONSOLE_BLOCKS_H_
