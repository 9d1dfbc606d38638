#include <direct.h>
#include <io.h>

#include <csignal>

#include "io/process_guard.h"
#include "io/process_guard_system.h"

namespace notavo {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM};

}  // namespace

std::span<const int> interruptSignals() { return kInterrupts; }

bool ignoredByCaller(int) { return false; }

void removeFileNow(const char* path) { ::_unlink(path); }
void removeFolderNow(const char* path) { ::_rmdir(path); }

// Windows gives every process its three standard streams.
void openMissingStandardStreams() {}
bool standardStreamWasClosed(int) { return false; }

// Windows has no signal masks: an interrupt runs its handler on a thread of
// its own, which waits for the file being made.
InterruptsHeld::InterruptsHeld() = default;
InterruptsHeld::~InterruptsHeld() = default;

}  // namespace notavo
