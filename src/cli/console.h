// The console: where the arguments, names, trace and range are shown, in the
// code page its texts are written in. A stream's console writes straight to
// it; a score's console in a run of many writes into its block
// (console_blocks.h).
#ifndef NOTAVO_CLI_CONSOLE_H_
#define NOTAVO_CLI_CONSOLE_H_

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "cli/terminal.h"

namespace notavo {

// The text in the given code page.
std::string_view inCharset(const messages::ConsoleText& text, ConsoleCharset charset);

class Console {
 public:
  explicit Console(ConsoleCharset charset) : charset_(charset) {}
  virtual ~Console() = default;

  ConsoleCharset charset() const { return charset_; }
  std::string_view text(const messages::ConsoleText& text) const {
    return inCharset(text, charset_);
  }

  // Writes `bytes`. When the reader has gone away (a broken pipe) the
  // console goes quiet, which is no failure: the score is what matters. Any
  // other failure is kept for flush().
  virtual void write(std::string_view bytes) = 0;
  // Flushes; the first failure that was not a reader gone away.
  virtual std::optional<std::string> flush() = 0;

 private:
  ConsoleCharset charset_;
};

// The console on a stream: standard output, or standard error when standard
// output carries a score.
class StreamConsole : public Console {
 public:
  StreamConsole(std::FILE* stream, ConsoleCharset charset) : Console(charset), stream_(stream) {}

  void write(std::string_view bytes) override;
  std::optional<std::string> flush() override;

 private:
  void noteFailure(int error);

  std::FILE* stream_;
  bool readerGone_ = false;
  std::optional<std::string> failure_;
};

}  // namespace notavo

#endif  // NOTAVO_CLI_CONSOLE_H_
