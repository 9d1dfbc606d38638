/*
 * Counts finished scores and their bytes, and turns the counts and the time since construction
 * into one status line. Counting prints nothing; a draw does, unless the last one was too recent.
 * The length on screen is remembered so that a clear blanks just that much.
 */
#include "cli/progress_line.h"

#include <cinttypes>

namespace notavo {

namespace {

// Drawn at most this often: first as the first score ends.
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

std::string progressText(std::size_t done, std::size_t total, std::uint64_t doneBytes,
                         std::uint64_t totalBytes, double seconds) {
  const double megabytes = static_cast<double>(doneBytes) / 1e6;
  const double rate = seconds > 0 ? megabytes / seconds : 0;
  char line[160];
  int size = std::snprintf(line, sizeof line, "notavo: %zu/%zu scores, %.1f/%.1f MB, %.1f MB/s",
                           done, total, megabytes, static_cast<double>(totalBytes) / 1e6, rate);
  // snprintf returns the length it wanted, so a size below the buffer's means the text fitted and
  // the tail can start at its end. A rate of 0 would divide by zero, so no time is given.
  if (rate > 0 && size > 0 && static_cast<std::size_t>(size) < sizeof line) {
    // The minimum keeps the unsigned subtraction from wrapping. 93.9 MB left at 25.3 MB/s is 3.7
    // s, plus 0.5 and cut: 4.
    const auto left = static_cast<std::uint64_t>(
        static_cast<double>(totalBytes - std::min(doneBytes, totalBytes)) / 1e6 / rate + 0.5);
    std::snprintf(line + size, sizeof line - static_cast<std::size_t>(size),
                  ", %" PRIu64 ":%02" PRIu64 " left", left / 60, left % 60);
  }
  return line;
}

ProgressLine::ProgressLine(std::FILE* terminal, std::size_t scores, std::uint64_t bytes)
    : terminal_(terminal),
      total_(scores),
      totalBytes_(bytes),
      start_(std::chrono::steady_clock::now()),
      drawn_(start_ - kRedraw) {}

void ProgressLine::scoreDone(std::uint64_t bytes) {
  ++done_;
  doneBytes_ += bytes;
}

void ProgressLine::draw() {
  const auto now = std::chrono::steady_clock::now();
  // Once all scores are done nothing new is drawn, and a line already shown stays until clear().
  if (now - drawn_ < kRedraw || done_ == total_) return;
  drawn_ = now;
  const std::string text = progressText(done_, total_, doneBytes_, totalBytes_,
                                        std::chrono::duration<double>(now - start_).count());
  clear();
  std::fputs(text.c_str(), terminal_);
  std::fflush(terminal_);
  shown_ = text.size();
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  // Back to the line's start, blanks over it, and back again: no terminal
  // codes needed.
  std::string blank = "\r";
  blank.append(shown_, ' ');
  blank += '\r';
  std::fputs(blank.c_str(), terminal_);
  std::fflush(terminal_);
  shown_ = 0;
}

}  // namespace notavo
