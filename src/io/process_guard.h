// What the process guards against before and while it writes: standard
// streams that are closed, and interrupts that would leave a half-written
// file behind.
#ifndef NOTAVO_IO_PROCESS_GUARD_H_
#define NOTAVO_IO_PROCESS_GUARD_H_

#include <cstddef>
#include <optional>

namespace notavo {

// Opens the null device on any of descriptors 0, 1 and 2 that is closed, so
// that no file opened later takes its place and receives the console.
void openMissingStandardStreams();
// True when descriptor `fd` (0, 1 or 2) was closed as the process started
// (and holds the null device since): a score read from it or written to it
// would be lost.
bool standardStreamWasClosed(int fd);

// From now on Ctrl-C (SIGINT), Ctrl-\ (SIGQUIT), SIGTERM, SIGHUP and every
// other signal that would end the process (SIGUSR1, SIGALRM, SIGABRT…; not
// a crash) remove the files named by removeOnInterrupt, then end the process
// by the signal as it would have ended without notavo's help.
void installInterruptCleanup();

// Names a file to remove on an interrupt, beside the others named; the text
// must live until keepOnInterrupt is given the slot this returns. Nothing
// when as many files as it keeps track of are named already.
std::optional<std::size_t> removeOnInterrupt(const char* path);
// The file named in `slot` is no longer removed on an interrupt.
void keepOnInterrupt(std::optional<std::size_t> slot);
// A slot for a file about to be made, while interrupts are held back: an
// interrupt taken by another thread meanwhile waits for its name, which
// nameForRemoval gives once the file is made (or keepOnInterrupt frees it).
std::optional<std::size_t> reserveRemoval();
void nameForRemoval(std::optional<std::size_t> slot, const char* path);
// The same for a folder made for the run, removed once the files are.
std::optional<std::size_t> removeFolderOnInterrupt(const char* path);
void keepFolderOnInterrupt(std::optional<std::size_t> slot);

// Holds the interrupts back from this thread while it lives, so that a file
// is made and named for removal in one step; one that came meanwhile is
// taken after, or by another thread, which waits for the name.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace notavo

#endif  // NOTAVO_IO_PROCESS_GUARD_H_
