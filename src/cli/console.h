// The console: standard output, where the arguments, names, trace and range
// are shown, in the code page its texts are written in.
#ifndef NOTAVO_CLI_CONSOLE_H_
#define NOTAVO_CLI_CONSOLE_H_

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/messages.h"

namespace notavo {

enum class ConsoleCharset { kCp932, kUtf8 };

// UTF-8 when `stream` is a terminal and the locale's character set (from
// LC_ALL, LC_CTYPE or LANG, the first that is set) is UTF-8; code page 932
// everywhere else, a pipe, a file or Windows.
ConsoleCharset consoleCharsetOf(std::FILE* stream);

// True when `stream` is a terminal.
bool isTerminal(std::FILE* stream);

// A file name as the console and failure messages show it. Names are bytes,
// shown as given; on Windows they are UTF-8 and are shown in code page 932,
// a character that code page lacks as '?'.
std::string shownOnConsole(std::string_view name);

// The text in the given code page.
std::string_view inCharset(const messages::ConsoleText& text, ConsoleCharset charset);

class ConsoleBlocks;

class Console {
 public:
  Console(std::FILE* stream, ConsoleCharset charset) : stream_(stream), charset_(charset) {}
  // The console of score `score` of a run of many, shown in its block.
  Console(ConsoleBlocks& blocks, std::size_t score, ConsoleCharset charset)
      : stream_(nullptr), charset_(charset), blocks_(&blocks), score_(score) {}

  ConsoleCharset charset() const { return charset_; }
  std::string_view text(const messages::ConsoleText& text) const {
    return inCharset(text, charset_);
  }

  // Writes `bytes`. When the reader has gone away (a broken pipe) the
  // console goes quiet, which is no failure: the score is what matters. Any
  // other failure is kept for flush().
  void write(std::string_view bytes);
  // Flushes; the first failure that was not a reader gone away.
  std::optional<std::string> flush();

 private:
  void noteFailure(int error);

  std::FILE* stream_;
  ConsoleCharset charset_;
  ConsoleBlocks* blocks_ = nullptr;
  std::size_t score_ = 0;
  bool readerGone_ = false;
  std::optional<std::string> failure_;
};

}  // namespace notavo

#endif  // NOTAVO_CLI_CONSOLE_H_
