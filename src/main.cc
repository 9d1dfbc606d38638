#include <csignal>
#include <cstdio>

#include "driver/command_line.h"
#include "driver/process_guard.h"

int main(int argc, char** argv) {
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
  return notavo::notavoMain(argc, argv, stdin, stdout, stderr);
}
