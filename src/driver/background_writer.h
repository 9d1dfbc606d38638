// Writes buffers on a thread of its own, in the order they were handed over,
// so that copying bytes into files overlaps the work that makes them.
#ifndef NOTAVO_DRIVER_BACKGROUND_WRITER_H_
#define NOTAVO_DRIVER_BACKGROUND_WRITER_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace notavo {

class BackgroundWriter {
 public:
  // Called on the writer's thread for every buffer, in order: `stream` is
  // the number given to hand().
  using WriteFunction = std::function<void(std::size_t stream, std::string_view bytes)>;

  explicit BackgroundWriter(WriteFunction write);
  ~BackgroundWriter();  // finishes
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Queues the bytes for `stream` and leaves `bytes` empty, with the room of
  // a buffer already written. Waits while a few buffers are still queued, so
  // memory stays bounded however fast they are made.
  void hand(std::size_t stream, std::string& bytes);

  // Returns once every buffer handed over has been written; the thread ends.
  void finish();

 private:
  struct Job {
    std::size_t stream;
    std::string bytes;
  };
  void run();

  WriteFunction write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::vector<std::string> spare_;  // written buffers, kept for their room
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace notavo

#endif  // NOTAVO_DRIVER_BACKGROUND_WRITER_H_
