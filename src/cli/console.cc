#include "cli/console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/console_blocks.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace notavo {

#if !defined(_WIN32)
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
#endif

bool isTerminal(std::FILE* stream) {
#if defined(_WIN32)
  return ::_isatty(::_fileno(stream)) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

ConsoleCharset consoleCharsetOf(std::FILE* stream) {
#if defined(_WIN32)
  (void)stream;
  return ConsoleCharset::kCp932;
#else
  if (!isTerminal(stream)) return ConsoleCharset::kCp932;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return namesUtf8(value) ? ConsoleCharset::kUtf8 : ConsoleCharset::kCp932;
    }
  }
  return ConsoleCharset::kCp932;
#endif
}

std::string shownOnConsole(std::string_view name) {
#if defined(_WIN32)
  if (name.empty()) return std::string();
  const int units =
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (units <= 0) return std::string(name);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), units);
  constexpr UINT kCodePage932 = 932;
  const int size = ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units,
                                         nullptr, 0, "?", nullptr);
  if (size <= 0) return std::string(name);
  std::string shown(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units, shown.data(), size,
                        "?", nullptr);
  return shown;
#else
  return std::string(name);
#endif
}

std::string_view inCharset(const messages::ConsoleText& text, ConsoleCharset charset) {
  return charset == ConsoleCharset::kUtf8 ? text.utf8 : text.cp932;
}

void Console::write(std::string_view bytes) {
  if (blocks_) return blocks_->write(score_, bytes);
  if (readerGone_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) noteFailure(errno);
}

std::optional<std::string> Console::flush() {
  if (blocks_) return blocks_->flush(score_);
  if (!readerGone_ && std::fflush(stream_) != 0) noteFailure(errno);
  if (!readerGone_ && !failure_ && std::ferror(stream_)) {
    failure_ = std::string(messages::kConsoleWriteFailed);
  }
  return failure_;
}

void Console::noteFailure(int error) {
#if defined(EPIPE)
  if (error == EPIPE) {
    readerGone_ = true;
    std::clearerr(stream_);
    return;
  }
#endif
  if (!failure_)
    failure_ = std::string(messages::kConsoleWriteFailed) + ": " + std::strerror(error);
}

}  // namespace notavo
