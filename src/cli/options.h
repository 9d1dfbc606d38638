// The command line's options, in one table: each option's name, its value,
// what it does, an example, what it cannot go with and how it enters the
// choices of a run. The argument scan, the checks, the help and the manual
// page's test all read the table.
#ifndef NOTAVO_CLI_OPTIONS_H_
#define NOTAVO_CLI_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/console.h"
#include "io/failure.h"
#include "transpose/request.h"

namespace notavo {

// How a run of many scores goes.
struct RunOptions {
  std::optional<std::size_t> jobs;  // scores transposed at once; none: one per core
  bool quiet = false;               // no trace of measures and notes
};

// What the checked options ask of a run.
struct Choices {
  RunRequest request;
  RunOptions options;
  std::optional<std::string> outputFolder;  // none: beside each score
  bool list = false;                        // -list: name the scores, transpose none
  bool nulSeparated = false;                // -0: the list's names end in NUL bytes
  bool range = false;                       // -range: each part's notes measured, none written
  bool json = false;                        // -json: the measure as JSON, an object a line
};

// How an option takes its value.
enum class OptionValue {
  kNone,         // stands alone
  kNext,         // the next argument, empty at the end of the line
  kNextIfGiven,  // the next argument; at the end of the line the option is dropped
};

struct Option {
  std::string_view name;     // "-key"
  std::string_view value;    // what the help calls its value ("N"), empty when none
  std::string_view summary;  // one line of help
  std::string_view example;  // a whole command, or empty
  OptionValue takes = OptionValue::kNone;
  bool musician = false;  // implies a musician's transposition (-full)
  // The options it cannot be given with, and the refusal then.
  std::span<const std::string_view> conflicts;
  std::string_view conflictReason;
  // The refusal of an empty value, when there is one.
  std::string_view emptyReason;
  // Enters one value into the choices; the refusal when it cannot.
  std::optional<std::string_view> (*enter)(Choices& choices, std::string_view value);
};

// Every option, in the order the help lists and checks them.
std::span<const Option> options();

// One option given, with its value.
struct GivenOption {
  const Option* option;
  std::string value;
};

// An argument the console echoes: an amount given with -key, or a score's
// name with its position (counted from the program's path).
struct ArgumentLine {
  std::size_t position = 0;
  std::optional<std::int32_t> key;  // set for an amount
  std::string name;                 // set for a score name
};

// What the arguments say, unchecked.
struct CommandLine {
  std::vector<std::string> inputNames;  // every score-name argument, in order
  std::vector<GivenOption> given;       // every option, in order
  std::vector<ArgumentLine> lines;      // what the console echoes, in order
};

// Scans the arguments behind the program's own path. An option takes its
// value as the table says; every other argument is a score's name (a
// folder's, "-" for standard input), and so is every argument behind "--".
CommandLine scanArguments(std::span<const char* const> arguments);

// The console's lines for the amounts and names scanned, in `charset`.
std::string argumentLines(const CommandLine& commandLine, ConsoleCharset charset);

// The choices the options make, or the refusal of a value that cannot be
// taken or of two options that cannot go together, naming the option.
std::variant<Choices, FileFailure> choicesOf(const CommandLine& commandLine);

// True when an argument before any "--" asks for help: "-h" or "--help".
bool asksForHelp(std::span<const char* const> arguments);

// The "-key" value: leading white space, one optional sign, then decimal
// digits up to the first other byte; no digits give 0. A value beyond 32 bits
// stays at the largest one of its sign.
std::int32_t convertKeyValue(std::string_view text);

// The option a score name that is no score looks like a mistyped spelling
// of ("--key", "-Key", "-fulll": "-key", "-key", "-full"), if any.
std::optional<std::string_view> optionLike(std::string_view argument);

// The help's list of options, from the table.
std::string optionsHelp();

}  // namespace notavo

#endif  // NOTAVO_CLI_OPTIONS_H_
