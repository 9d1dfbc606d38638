#include "driver/helper_thread.h"

#include <chrono>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notavo {

namespace {

// Buffers queued for writing at most; with the one being written and the
// one being filled, a few hundred kilobytes in all.
constexpr std::size_t kMostQueued = 2;

// Before a thread sleeps until the other one has done something, it watches
// for this long: on a virtual machine, waking a sleeping thread can take as
// long as transposing a piece, while the other thread is usually due within
// a fraction of that.
constexpr auto kWatchFor = std::chrono::microseconds(200);

// Returns once `ready` holds, or when the time to watch has passed.
template <typename Ready>
void watch(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kWatchFor;
  while (!ready()) {
    for (int i = 0; i < 64; ++i) {
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
    if (std::chrono::steady_clock::now() > until) return;
  }
}

}  // namespace

HelperThread::HelperThread(WriteFunction write) : write_(std::move(write)) {
  spare_.reserve(kMostQueued + 1);  // the helper thread never grows it
  thread_ = std::thread([this] { run(); });
}

HelperThread::~HelperThread() { stopThread(); }

void HelperThread::throwAnyFailure() {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

std::uint64_t HelperThread::queue(Job job) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(job));
  const std::uint64_t ticket = posted_++;
  changed_.notify_all();
  return ticket;
}

void HelperThread::hand(std::size_t stream, std::string& bytes) {
  throwAnyFailure();
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return writesQueued_ < kMostQueued; });
    ++writesQueued_;
  }
  Job job;
  job.stream = stream;
  job.bytes = std::move(bytes);
  queue(std::move(job));
  bytes.clear();
  std::lock_guard lock(mutex_);
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
}

std::uint64_t HelperThread::post(std::function<void()> task) {
  throwAnyFailure();
  Job job;
  job.task = std::move(task);
  return queue(std::move(job));
}

bool HelperThread::done(std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  return completed_ > ticket;
}

void HelperThread::waitFor(std::uint64_t ticket) {
  watch([&] { return completed_.load() > ticket; });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return completed_ > ticket; });
  lock.unlock();
  throwAnyFailure();
}

void HelperThread::finish() {
  stopThread();
  throwAnyFailure();
}

void HelperThread::stopThread() {
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HelperThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !finishing_) {
      // Watch for the next job a moment before going to sleep.
      const std::uint64_t seen = posted_.load();
      lock.unlock();
      watch([&] { return posted_.load() != seen; });
      lock.lock();
    }
    changed_.wait(lock, [this] { return !queue_.empty() || finishing_; });
    if (queue_.empty()) return;  // finishing, and everything done
    Job job = std::move(queue_.front());
    queue_.pop_front();
    const bool skip = failure_ != nullptr;  // nothing more is done after a failure
    lock.unlock();
    const bool isWrite = !job.task;
    std::exception_ptr failure;
    try {
      if (skip) {
        // counted as done below
      } else if (isWrite) {
        write_(job.stream, job.bytes);
        job.bytes.clear();
      } else {
        job.task();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) failure_ = failure;
    if (isWrite) {
      --writesQueued_;
      if (spare_.size() < kMostQueued + 1) spare_.push_back(std::move(job.bytes));
    }
    ++completed_;
    changed_.notify_all();
  }
}

}  // namespace notavo
