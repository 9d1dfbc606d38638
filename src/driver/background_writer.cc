#include "driver/background_writer.h"

#include <utility>

namespace notavo {

namespace {

// Buffers queued at most; with the one being written and the one being
// filled, a few hundred kilobytes in all.
constexpr std::size_t kMostQueued = 1;

}  // namespace

BackgroundWriter::BackgroundWriter(WriteFunction write)
    : write_(std::move(write)), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() { finish(); }

void BackgroundWriter::hand(std::size_t stream, std::string& bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kMostQueued; });
  queue_.push_back(Job{stream, std::move(bytes)});
  bytes.clear();
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

void BackgroundWriter::finish() {
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || finishing_; });
    if (queue_.empty()) return;  // finishing, and everything written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    write_(job.stream, job.bytes);
    job.bytes.clear();
    lock.lock();
    if (spare_.size() < kMostQueued) spare_.push_back(std::move(job.bytes));
  }
}

}  // namespace notavo
