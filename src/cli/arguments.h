// The process's arguments as the file calls take them. One implementation
// a platform: arguments_posix.cc, arguments_win32.cc.
#ifndef NOTAVO_CLI_ARGUMENTS_H_
#define NOTAVO_CLI_ARGUMENTS_H_

#include <string>
#include <vector>

namespace notavo {

// Every argument, the program's path first: as given (bytes) on POSIX
// systems; on Windows the wide characters it holds in full, as UTF-8, so
// that every name Windows allows reaches the file calls whole.
std::vector<std::string> processArguments(int argc, char** argv);

}  // namespace notavo

#endif  // NOTAVO_CLI_ARGUMENTS_H_
