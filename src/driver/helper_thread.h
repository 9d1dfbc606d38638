// A second thread for the run: it writes the output and the console, and
// takes half of the transposing, in the order the work was handed over, so
// that the work of both cores overlaps.
#ifndef NOTAVO_DRIVER_HELPER_THREAD_H_
#define NOTAVO_DRIVER_HELPER_THREAD_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace notavo {

class HelperThread {
 public:
  // Called on the helper thread for every buffer handed over: `stream` is
  // the number given to hand().
  using WriteFunction = std::function<void(std::size_t stream, std::string_view bytes)>;

  explicit HelperThread(WriteFunction write);
  ~HelperThread();  // finishes
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Queues the bytes for `stream` and leaves `bytes` empty, with the room of
  // a buffer already written. Waits while a few buffers are still queued, so
  // memory stays bounded however fast they are made.
  void hand(std::size_t stream, std::string& bytes);

  // Queues any work; returns its ticket.
  std::uint64_t post(std::function<void()> task);
  // True once the work of `ticket`, and all before it, is done.
  bool done(std::uint64_t ticket);
  void waitFor(std::uint64_t ticket);

  // Returns once everything handed over is done; the thread ends.
  void finish();

  // A job that threw (out of memory, say) stops the helper's work; the
  // exception is thrown again by the next hand(), post(), waitFor() or
  // finish() on the calling thread. The destructor only waits.

 private:
  struct Job {
    std::size_t stream = 0;
    std::string bytes;
    std::function<void()> task;  // when set, the job is this instead of a write
  };
  std::uint64_t queue(Job job);
  void run();
  void stopThread();
  void throwAnyFailure();

  WriteFunction write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  // Jobs queued so far (a job's ticket is its number) and jobs done, in
  // order. Changed under the mutex; read without it while spinning.
  std::atomic<std::uint64_t> posted_ = 0;
  std::atomic<std::uint64_t> completed_ = 0;
  std::size_t writesQueued_ = 0;
  std::vector<std::string> spare_;  // written buffers, kept for their room
  bool finishing_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace notavo

#endif  // NOTAVO_DRIVER_HELPER_THREAD_H_
