#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "io/process_guard.h"
#include "io/process_guard_system.h"

namespace notavo {

namespace {

constexpr int kInterrupts[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                               SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGPOLL)
                               SIGPOLL,
#endif
#if defined(SIGPWR)
                               SIGPWR,
#endif
                               SIGABRT};

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

}  // namespace

std::span<const int> interruptSignals() { return kInterrupts; }

bool ignoredByCaller(int signal) {
  struct sigaction old {};
  return ::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void removeFileNow(const char* path) { ::unlink(path); }
void removeFolderNow(const char* path) { ::rmdir(path); }

namespace {
std::array<bool, 3> closedAtStart{};
}  // namespace

bool standardStreamWasClosed(int fd) {
  return fd >= 0 && fd <= 2 && closedAtStart[static_cast<std::size_t>(fd)];
}

void openMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      closedAtStart[static_cast<std::size_t>(fd)] = true;
      // The lowest free descriptor: this one. Should it fail there is
      // nothing better to do than go on.
      const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
  }
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = interruptSet();
  // This thread's: another takes an interrupt meanwhile, and waits for the
  // file being made here.
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptsHeld::~InterruptsHeld() {
  const sigset_t set = interruptSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace notavo
