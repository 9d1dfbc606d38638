#include "io/process_guard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "io/process_guard_system.h"

namespace notavo {

namespace {

// The files to remove, read by the signal handler: plain pointers, each
// swapped without a lock. A writer takes a free slot for its file.
constexpr std::size_t kSlots = 256;
std::array<std::atomic<const char*>, kSlots> filesToRemove{};
static_assert(std::atomic<const char*>::is_always_lock_free);
// A slot taken for a file being made: the file's name comes once it is.
const char kBeingMade[] = "";
// Set as an interrupt starts removing: no file may be made after that.
std::atomic<bool> ending{false};
// Folders made for a run, removed once the files in them are.
constexpr std::size_t kFolderSlots = 8;
std::array<std::atomic<const char*>, kFolderSlots> foldersToRemove{};

extern "C" void removeAndEnd(int signal) {
  // Only calls that are safe in a signal handler. A thread that takes a slot
  // from now on sees this and makes no file.
  ending.store(true);
  for (std::atomic<const char*>& slot : filesToRemove) {
    const char* path = slot.load();
    // Another thread is making a file (this one holds interrupts back while
    // it does): its name comes in a moment. Not waited for without end.
    for (long spins = 0; path == kBeingMade && spins < 100'000'000L; ++spins) path = slot.load();
    if (path != nullptr && path != kBeingMade) removeFileNow(path);
  }
  for (std::atomic<const char*>& slot : foldersToRemove) {
    if (const char* path = slot.load()) removeFolderNow(path);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void installInterruptCleanup() {
  for (const int signal : interruptSignals()) {
    // An interrupt the caller chose to ignore stays ignored.
    if (ignoredByCaller(signal)) continue;
    std::signal(signal, removeAndEnd);
  }
}

std::optional<std::size_t> removeOnInterrupt(const char* path) {
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    const char* none = nullptr;
    if (filesToRemove[slot].compare_exchange_strong(none, path)) return slot;
  }
  return std::nullopt;
}

void keepOnInterrupt(std::optional<std::size_t> slot) {
  if (slot && *slot < kSlots) filesToRemove[*slot].store(nullptr);
}

std::optional<std::size_t> reserveRemoval() {
  const std::optional<std::size_t> slot = removeOnInterrupt(kBeingMade);
  // An interrupt is removing the files, and may have passed this slot: the
  // process ends in a moment, and this thread makes nothing until it does.
  while (ending.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return slot;
}

void nameForRemoval(std::optional<std::size_t> slot, const char* path) {
  if (slot && *slot < kSlots) filesToRemove[*slot].store(path);
}

std::optional<std::size_t> removeFolderOnInterrupt(const char* path) {
  for (std::size_t slot = 0; slot < kFolderSlots; ++slot) {
    const char* none = nullptr;
    if (foldersToRemove[slot].compare_exchange_strong(none, path)) return slot;
  }
  return std::nullopt;
}

void keepFolderOnInterrupt(std::optional<std::size_t> slot) {
  if (slot && *slot < kFolderSlots) foldersToRemove[*slot].store(nullptr);
}

}  // namespace notavo
