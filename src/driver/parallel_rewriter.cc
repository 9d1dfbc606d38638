#include "driver/parallel_rewriter.h"

#include <utility>

namespace notavo {

namespace {

// Pieces shorter than this are not worth a second thread.
constexpr std::size_t kSmallestSplit = std::size_t{16} << 10;

bool opensNoteOrMeasure(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::string_view rest = line.substr(at);
  return rest.starts_with("<note") || rest.starts_with("<measure");
}

}  // namespace

std::optional<std::size_t> cutPointOf(std::string_view lines) {
  // Line starts from the middle on, up to a quarter of the piece.
  const std::size_t middle = lines.size() / 2;
  const std::size_t last = middle + lines.size() / 4;
  for (std::size_t feed = lines.find('\n', middle); feed != std::string_view::npos && feed < last;
       feed = lines.find('\n', feed + 1)) {
    if (opensNoteOrMeasure(lines.substr(feed + 1, 64))) return feed + 1;
  }
  return std::nullopt;
}

ParallelRewriter::ParallelRewriter(std::int64_t key)
    : key_(key), rewriter_(key), later_(key), worker_([this] { runWorker(); }) {}

ParallelRewriter::~ParallelRewriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ParallelRewriter::runWorker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return workPending_ || stopping_; });
    if (stopping_) return;
    lock.unlock();
    later_.processLines(laterLines_, laterOut_, laterConsole_);
    lock.lock();
    workPending_ = false;
    changed_.notify_all();
  }
}

std::optional<RewriteFailure> ParallelRewriter::processLines(std::string_view lines,
                                                             std::string& out,
                                                             std::string& console) {
  const std::optional<std::size_t> cut =
      lines.size() >= kSmallestSplit ? cutPointOf(lines) : std::nullopt;
  if (!cut) return rewriter_.processLines(lines, out, console);
  return processLinesCutAt(lines, *cut, out, console);
}

std::optional<RewriteFailure> ParallelRewriter::processLinesCutAt(std::string_view lines,
                                                                  std::size_t cut, std::string& out,
                                                                  std::string& console) {
  const std::string_view first = lines.substr(0, cut);
  const std::string_view second = lines.substr(cut);
  {
    std::lock_guard lock(mutex_);
    later_ = PitchBlockRewriter(key_);
    laterOut_.clear();
    laterConsole_.clear();
    laterLines_ = second;
    workPending_ = true;
  }
  changed_.notify_all();
  rewriter_.processLines(first, out, console);
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !workPending_; });
  }
  if (rewriter_.atRest()) {
    out += laterOut_;
    console += laterConsole_;
    rewriter_.continueWith(std::move(later_));
  } else {
    // The second rewriter guessed wrong (a failure, or a pitch element or
    // comment going on across the cut): these lines again, in order.
    rewriter_.processLines(second, out, console);
  }
  return rewriter_.failure();
}

}  // namespace notavo
