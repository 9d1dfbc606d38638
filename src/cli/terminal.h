// What the system says of the console: whether it is a terminal, which code
// page it speaks, and how a file's name is shown on it. One implementation
// a platform: terminal_posix.cc, terminal_win32.cc.
#ifndef NOTAVO_CLI_TERMINAL_H_
#define NOTAVO_CLI_TERMINAL_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace notavo {

enum class ConsoleCharset { kCp932, kUtf8 };

// UTF-8 when `stream` is a terminal and the locale's character set (from
// LC_ALL, LC_CTYPE or LANG, the first that is set) is UTF-8; code page 932
// everywhere else, a pipe, a file or Windows.
ConsoleCharset consoleCharsetOf(std::FILE* stream);

// True when `stream` is a terminal.
bool isTerminal(std::FILE* stream);

// True when `stream` writes to the null device, where what is written is
// thrown away (on Windows it is never told).
bool discardsEverything(std::FILE* stream);

// A file name as the console and failure messages show it. Names are bytes,
// shown as given; on Windows they are UTF-8 and are shown in code page 932,
// a character that code page lacks as '?'.
std::string shownOnConsole(std::string_view name);

}  // namespace notavo

#endif  // NOTAVO_CLI_TERMINAL_H_
