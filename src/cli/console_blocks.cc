#include "cli/console_blocks.h"

#include "cli/progress_line.h"

namespace notavo {

namespace {

// How much of a block waits in memory before its score waits for its turn.
constexpr std::size_t kLongestWaitingBlock = std::size_t{4} << 20;

}  // namespace

ConsoleBlocks::ConsoleBlocks(Console& console, std::FILE* errors, std::size_t count,
                             ProgressLine* progress)
    : console_(console), errors_(errors), progress_(progress), blocks_(count) {}

void ConsoleBlocks::write(std::size_t score, std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock lock(mutex_);
  add(lock, score, false, bytes);
}

void ConsoleBlocks::writeError(std::size_t score, std::string_view line) {
  std::unique_lock lock(mutex_);
  add(lock, score, true, line);
}

void ConsoleBlocks::add(std::unique_lock<std::mutex>& lock, std::size_t score, bool error,
                        std::string_view bytes) {
  Block& block = blocks_[score];
  // A later block waits for its turn rather than grow without end.
  turn_.wait(lock, [&] { return score == head_ || block.size < kLongestWaitingBlock; });
  if (score == head_) {
    show(error, bytes);
    return;
  }
  block.pieces.push_back(Piece{error, std::string(bytes)});
  block.size += bytes.size();
}

void ConsoleBlocks::show(bool error, std::string_view bytes) {
  if (progress_) progress_->clear();
  if (error) {
    // After the console text before it, as it was made.
    console_.flush();
    std::fwrite(bytes.data(), 1, bytes.size(), errors_);
    std::fflush(errors_);
    return;
  }
  console_.write(bytes);
}

std::optional<std::string> ConsoleBlocks::flush(std::size_t) {
  const std::unique_lock lock(mutex_);
  return console_.flush();
}

void ConsoleBlocks::end(std::size_t score, std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  blocks_[score].ended = true;
  if (progress_) progress_->scoreDone(bytes);
  while (head_ < blocks_.size() && blocks_[head_].ended) {
    ++head_;
    if (head_ == blocks_.size()) break;
    // The next block's turn: what it has made so far goes out.
    Block& next = blocks_[head_];
    for (const Piece& piece : next.pieces) show(piece.error, piece.bytes);
    next.pieces.clear();
    next.pieces.shrink_to_fit();
    next.size = 0;
  }
  console_.flush();
  if (progress_) progress_->draw();
  turn_.notify_all();
}

std::optional<std::string> ConsoleBlocks::failure() {
  const std::unique_lock lock(mutex_);
  return console_.flush();
}

}  // namespace notavo
