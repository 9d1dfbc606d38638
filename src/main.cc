#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/arguments.h"
#include "cli/driver.h"
#include "io/process_guard.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The buffers of one score (a few hundred kilobytes) serve the next: the
  // memory they free stays with the process instead of going back to the
  // system and being faulted in again for every score of a library.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  notavo::openMissingStandardStreams();
  notavo::installInterruptCleanup();
  // A closed console pipe or a file-size limit then shows as a failed write,
  // which the run handles (a console whose reader has gone goes quiet; an
  // output that cannot be written is a failure, cleaned up after) instead of
  // killing the process with a half-written temporary file left behind.
  // (Windows has neither signal.)
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::vector<std::string> arguments = notavo::processArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return notavo::notavoMain(static_cast<int>(pointers.size()), pointers.data(), stdin, stdout,
                            stderr);
}
