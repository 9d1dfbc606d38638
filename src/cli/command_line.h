// The process entry: the command line, the usage text and the amount prompt.
#ifndef NOTAVO_CLI_COMMAND_LINE_H_
#define NOTAVO_CLI_COMMAND_LINE_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"

namespace notavo {

// What the arguments say.
struct CommandLine {
  std::vector<std::string> inputNames;  // every file-name argument, in order
  std::int32_t key = 0;                 // 0: no amount given yet
  bool keyGiven = false;
  bool full = false;                        // "-full", or implied by "-to"
  std::optional<std::string> tonic;         // the argument behind "-to", empty when none
  std::optional<std::string> interval;      // the argument behind "-by", empty when none
  std::optional<std::string> diatonic;      // the argument behind "-diatonic", empty when none
  bool concert = false;                     // "-concert"
  bool written = false;                     // "-written"
  std::vector<std::string> parts;           // the argument behind each "-part", in order
  std::optional<std::string> outputFolder;  // the argument behind "-o", empty when none
  std::optional<std::string> jobs;          // the argument behind "-j", empty when none
  bool quiet = false;                       // "-q"
};

// Scans the arguments behind the program's own path: "-key" takes the next
// argument as the amount, "-to" the next as the new tonic, "-by" the next as
// an interval by name, "-diatonic" the next as letter steps, "-part" the next
// as a part, "-o" the next as the output folder, "-j" the next as the
// scores transposed at once; "-full", "-concert", "-written" and "-q" stand
// alone. Every other argument is a score's name (a folder's, "-" for
// standard input), and so is every argument behind "--". Appends a console
// line for each name and amount, in `charset`.
CommandLine scanArguments(std::span<const char* const> arguments, ConsoleCharset charset,
                          std::string& console);

// True when an argument before any "--" asks for help: "-h" or "--help".
bool asksForHelp(std::span<const char* const> arguments);

// The "-key" value: leading white space, one optional sign, then decimal
// digits up to the first other byte; no digits give 0. A value beyond 32 bits
// stays at the largest one of its sign.
std::int32_t convertKeyValue(std::string_view text);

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

#endif  // NOTAVO_CLI_COMMAND_LINE_H_
