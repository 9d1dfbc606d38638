/*
 * Writes console text to a stream and remembers how that went. Console::write and Console::flush
 * pass their errors to noteFailure, which tells a closed pipe from everything else: after a closed
 * pipe, output is dropped without a failure, while of other errors the first is kept and returned
 * by each flush. The charset functions pick which of a message's two stored encodings suits the
 * stream.
 */
#include "driver/console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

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

ConsoleCharset consoleCharsetOf(std::FILE* stream) {
#if defined(_WIN32)
  (void)stream;
  return ConsoleCharset::kCp932;
#else
  if (::isatty(::fileno(stream)) != 1) return ConsoleCharset::kCp932;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // Empty counts as unset; the first variable with a value decides, even if it names no charset.
    if (value != nullptr && *value != '\0') {
      return namesUtf8(value) ? ConsoleCharset::kUtf8 : ConsoleCharset::kCp932;
    }
  }
  return ConsoleCharset::kCp932;
#endif
}

std::string_view inCharset(const messages::ConsoleText& text, ConsoleCharset charset) {
  return charset == ConsoleCharset::kUtf8 ? text.utf8 : text.cp932;
}

void Console::write(std::string_view bytes) {
  if (readerGone_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) noteFailure(errno);
}

std::optional<std::string> Console::flush() {
  if (!readerGone_ && std::fflush(stream_) != 0) noteFailure(errno);
  // The error flag may be set although no failure was noted here. No errno is known to belong to
  // it, so the message goes without a reason.
  if (!readerGone_ && !failure_ && std::ferror(stream_)) {
    failure_ = std::string(messages::kConsoleWriteFailed);
  }
  return failure_;
}

void Console::noteFailure(int error) {
#if defined(EPIPE)
  if (error == EPIPE) {
    readerGone_ = true;
    // Clearing the flag keeps a later ferror() on this stream from turning the closed pipe into a
    // failure.
    std::clearerr(stream_);
    return;
  }
#endif
  if (!failure_)
    failure_ = std::string(messages::kConsoleWriteFailed) + ": " + std::strerror(error);
}

}  // namespace notavo
