/*
 * Gives the Windows answers to the terminal questions: the charset is code page 932 for every
 * stream, no stream is reported as discarding its output, and UTF-8 names are converted through
 * UTF-16 to be shown.
 */
#include <io.h>
#include <windows.h>

#include "cli/terminal.h"

namespace notavo {

bool isTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

bool discardsEverything(std::FILE*) { return false; }

ConsoleCharset consoleCharsetOf(std::FILE*) { return ConsoleCharset::kCp932; }

std::string shownOnConsole(std::string_view name) {
  if (name.empty()) return std::string();
  // With a null buffer the call only measures, returning the number of UTF-16 units. The length is
  // passed explicitly, so no terminator is counted.
  const int units =
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (units <= 0) return std::string(name);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), units);
  constexpr UINT kCodePage932 = 932;
  // WC_NO_BEST_FIT_CHARS makes a character that code page 932 lacks come out as "?" instead of as
  // a similar-looking one.
  const int size = ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units,
                                         nullptr, 0, "?", nullptr);
  if (size <= 0) return std::string(name);
  std::string shown(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units, shown.data(), size,
                        "?", nullptr);
  return shown;
}

}  // namespace notavo
