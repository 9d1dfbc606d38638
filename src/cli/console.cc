/*
 * Picks a message's bytes for a code page and writes console bytes to a stream. A broken pipe
 * silences the console for good; of the other errors the first is kept, and each later flush()
 * returns it again.
 */
#include "cli/console.h"

#include <cerrno>
#include <cstring>

namespace notavo {

std::string_view inCharset(const messages::ConsoleText& text, ConsoleCharset charset) {
  return charset == ConsoleCharset::kUtf8 ? text.utf8 : text.cp932;
}

void StreamConsole::write(std::string_view bytes) {
  if (readerGone_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) noteFailure(errno);
}

std::optional<std::string> StreamConsole::flush() {
  if (!readerGone_ && std::fflush(stream_) != 0) noteFailure(errno);
  // The stream's error flag stays set after the call that failed, so this finds an error that
  // fflush did not report itself.
  if (!readerGone_ && !failure_ && std::ferror(stream_)) {
    failure_ = std::string(messages::kConsoleWriteFailed);
  }
  return failure_;
}

void StreamConsole::noteFailure(int error) {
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
