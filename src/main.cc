#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// shellapi.h after windows.h
#include <shellapi.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/driver.h"
#include "io/process_guard.h"

namespace {

#if defined(_WIN32)
// The arguments as Windows holds them, in full (wide characters), turned
// into UTF-8: every name Windows allows reaches the file calls whole.
std::vector<std::string> windowsArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    if (size > 0) {
      ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
    }
    argument.pop_back();  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}
#endif

}  // namespace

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
#if defined(_WIN32)
  const std::vector<std::string> arguments = windowsArguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  if (!pointers.empty()) {
    return notavo::notavoMain(static_cast<int>(pointers.size()), pointers.data(), stdin, stdout,
                              stderr);
  }
#endif
  return notavo::notavoMain(argc, argv, stdin, stdout, stderr);
}
