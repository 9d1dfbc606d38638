/*
 * Answers, on POSIX systems, what a stream is connected to and which charset its text should be
 * in. A stream that is not a terminal gets code page 932 whatever the locale says; only for a
 * terminal can the locale variables choose UTF-8.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/terminal.h"

namespace notavo {

namespace {

// True when a locale name such as "ja_JP.UTF-8" or "C.utf8" names UTF-8.
bool namesUtf8(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string charset;
  for (const char c : locale.substr(dot + 1)) {
    if (c == '@') break;
    if (c != '-') charset.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return charset == "utf8";
}

}  // namespace

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

// Compares device numbers rather than paths, so the null device is recognised however the stream
// was opened. A failing fstat or stat gives false.
bool discardsEverything(std::FILE* stream) {
  struct stat written {
  }, null{};
  return ::fstat(::fileno(stream), &written) == 0 && S_ISCHR(written.st_mode) &&
         ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         written.st_rdev == null.st_rdev;
}

ConsoleCharset consoleCharsetOf(std::FILE* stream) {
  if (!isTerminal(stream)) return ConsoleCharset::kCp932;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the first non-empty one decides: LC_ALL=C gives
    // kCp932 even when LANG is ja_JP.UTF-8.
    if (value != nullptr && *value != '\0') {
      return namesUtf8(value) ? ConsoleCharset::kUtf8 : ConsoleCharset::kCp932;
    }
  }
  return ConsoleCharset::kCp932;
}

std::string shownOnConsole(std::string_view name) { return std::string(name); }

}  // namespace notavo
