// The process: the command line in, the scores run, the exit status out.
#ifndef NOTAVO_CLI_DRIVER_H_
#define NOTAVO_CLI_DRIVER_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/console.h"

namespace notavo {

// The four texts shown when notavo is called without arguments.
void appendUsage(ConsoleCharset charset, std::string& console);

// Prompts on `console` until a whole number from -12 to 12, not 0, is typed on
// `input`. A line that holds no number is dropped and the prompt comes again.
// Nothing at the end of input.
std::optional<std::int32_t> readTranspositionAmount(std::FILE* input, Console& console);

// The whole process: arguments in, exit status out (0 for usage and success,
// 1 when any score failed, each failure reported on `errors`).
int notavoMain(int argc, const char* const* argv, std::FILE* input, std::FILE* console,
               std::FILE* errors);

}  // namespace notavo

#endif  // NOTAVO_CLI_DRIVER_H_
