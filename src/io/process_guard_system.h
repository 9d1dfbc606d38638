// What the process guard asks of the system: the interrupts that end a
// process, and the calls a signal handler may make. One implementation a
// platform: process_guard_posix.cc, process_guard_win32.cc.
#ifndef NOTAVO_IO_PROCESS_GUARD_SYSTEM_H_
#define NOTAVO_IO_PROCESS_GUARD_SYSTEM_H_

#include <span>

namespace notavo {

// Every signal whose default action ends the process and that can be caught,
// but for the faults of the program itself (a crash is left to its own
// handling) and those notavo ignores (a closed pipe, a file too large).
std::span<const int> interruptSignals();

// True when the caller chose to ignore `signal` (nohup, say): it stays so.
bool ignoredByCaller(int signal);

// Remove a file, a folder; safe in a signal handler.
void removeFileNow(const char* path);
void removeFolderNow(const char* path);

}  // namespace notavo

#endif  // NOTAVO_IO_PROCESS_GUARD_SYSTEM_H_
