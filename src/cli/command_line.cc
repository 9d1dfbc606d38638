/*
 * Turns the program's arguments into a run over scores, and its outcome into exit code 0 or 1.
 * notavoMain scans the arguments twice: first to learn whether a score comes from standard input,
 * which decides where the console goes, then for the options, names and echoed text in that
 * stream's character set. It checks the request, the job count, the output folder and the names,
 * asks for an amount only if one is still needed, and hands the scores to runScores. Amounts from
 * -key and from the prompt are built by the same saturating number.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "cli/many_scores.h"
#include "cli/messages.h"
#include "cli/request.h"
#include "cli/run.h"
#include "cli/score_list.h"
#include "cli/score_name.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Bounds what is typed at the prompt, in either direction; convertKeyValue does not apply it to
// -key.
constexpr std::int32_t kLargestPromptAmount = 12;

// The scores transposed at once, as typed: a whole number from 1 to 256.
std::optional<std::size_t> jobsOf(std::string_view text) {
  const std::optional<std::int64_t> jobs = parseWholeNumber(text);
  // The range is checked before the cast, which would turn a negative number into a huge size.
  if (!jobs || *jobs < 1 || *jobs > 256) return std::nullopt;
  return static_cast<std::size_t>(*jobs);
}

// Spelled out so that the locale has no say; EOF is none of these.
bool isCSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Accumulates decimal digits into a value that saturates at the 32-bit limit
// of its sign.
class SaturatingNumber {
 public:
  explicit SaturatingNumber(bool negative) : negative_(negative) {}
  void addDigit(int digit) {
    // The limit is 2147483648, one more than the largest positive value, because the negative side
    // reaches that far. Clamping after each digit keeps the product far inside 64 bits, however
    // many digits follow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    magnitude_ = std::min(magnitude_ * 10 + digit, kLimit);
  }
  std::int32_t value() const {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The digits 2147483648 give -2147483648 with a minus sign and 2147483647 without.
    return static_cast<std::int32_t>(negative_ ? -magnitude_ : std::min(magnitude_, kMax));
  }

 private:
  bool negative_;
  std::int64_t magnitude_ = 0;
};

void reportFailure(std::FILE* errors, const FileFailure& failure) {
  const std::string line = failureLine(failure);
  std::fwrite(line.data(), 1, line.size(), errors);
  std::fflush(errors);
}

}  // namespace

// Takes the number at the front and ignores what follows: " +5x" gives 5, while "abc", "+-3" and
// an empty text give 0. Callers cannot tell such a 0 from a typed one.
std::int32_t convertKeyValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  SaturatingNumber number(negative);
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number.addDigit(text[i] - '0');
  return number.value();
}

// An option that needs a value takes the next argument whatever it looks like, so "-to -full" asks
// for the tonic "-full". If nothing follows, the value is empty text, except for -key. Given
// twice, the later value replaces the earlier one, but -part gathers them all.
CommandLine scanArguments(std::span<const char* const> arguments, ConsoleCharset charset,
                          std::string& console) {
  CommandLine result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded) {
      // Every argument behind "--" is a score name, "-key" or "-x.xml" too.
    } else if (argument == "--") {
      optionsEnded = true;
      continue;
    } else if (argument == "-full") {
      result.full = true;
      continue;
    } else if (argument == "-to") {
      // Naming a tonic, an interval, a diatonic value or a concert or written change implies
      // -full.
      result.full = true;
      result.tonic = i + 1 < arguments.size() ? arguments[++i] : "";
      continue;
    } else if (argument == "-by") {
      result.full = true;
      result.interval = i + 1 < arguments.size() ? arguments[++i] : "";
      continue;
    } else if (argument == "-diatonic") {
      result.full = true;
      result.diatonic = i + 1 < arguments.size() ? arguments[++i] : "";
      continue;
    } else if (argument == "-concert" || argument == "-written") {
      result.full = true;
      (argument == "-concert" ? result.concert : result.written) = true;
      continue;
    } else if (argument == "-o" || argument == "-j") {
      (argument == "-o" ? result.outputFolder : result.jobs) =
          i + 1 < arguments.size() ? arguments[++i] : "";
      continue;
    } else if (argument == "-q") {
      result.quiet = true;
      continue;
    } else if (argument == "-part") {
      result.parts.emplace_back(i + 1 < arguments.size() ? arguments[++i] : "");
      continue;
    } else if (argument == "-key") {
      // As the last argument, -key is passed over and keyGiven stays false. The echo shows the
      // converted value, not the typed text: 99999999999 appears as 2147483647.
      if (i + 1 < arguments.size()) {
        result.keyGiven = true;
        result.key = convertKeyValue(arguments[++i]);
        console.append(messages::kKeyValue);
        console.append(std::to_string(result.key));
        console.push_back('\n');
        if (result.key == 0) console.append(inCharset(messages::kKeyIsZero, charset));
      }
      continue;
    }
    // Whatever matched no option is a name, a mistyped option included. For "-full a.xml" the name
    // has index 1 here and is shown as 2.
    result.inputNames.emplace_back(argument);
    console.append(std::to_string(i + 1));  // positions count from the program's path
    console.append(inCharset(messages::kFileArgumentLabel, charset));
    console.append(shownOnConsole(argument));
    console.push_back('\n');
  }
  return result;
}

// Looks at values as well as options, so "-o -h" also asks for help.
bool asksForHelp(std::span<const char* const> arguments) {
  for (const std::string_view argument : arguments) {
    if (argument == "--") return false;  // names follow
    if (argument == "-h" || argument == "--help") return true;
  }
  return false;
}

void appendUsage(ConsoleCharset charset, std::string& console) {
  for (const messages::ConsoleText* text :
       {&messages::kUsage1, &messages::kUsage2, &messages::kUsage3, &messages::kUsage4}) {
    console.append(inCharset(*text, charset));
  }
}

// Asks until it gets a whole number from -12 to 12 other than 0; only the end of the input gives
// nullopt.
std::optional<std::int32_t> readTranspositionAmount(std::FILE* input, Console& console) {
  for (;;) {
    console.write(console.text(messages::kPrompt));
    console.flush();  // the prompt must show before the wait

    // Line ends count as blanks, so an empty line waits on without a new prompt.
    int c = std::getc(input);
    while (c != EOF && isCSpace(c)) c = std::getc(input);
    if (c == EOF) return std::nullopt;
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = std::getc(input);
    }
    if (c < '0' || c > '9') {
      // No number here: drop the rest of the line and ask again.
      while (c != EOF && c != '\n') c = std::getc(input);
      if (c == EOF) return std::nullopt;
      continue;
    }
    SaturatingNumber number(negative);
    for (; c >= '0' && c <= '9'; c = std::getc(input)) number.addDigit(c - '0');
    // With "15 3" typed, 15 is out of range, the prompt shows again, and 3 is then taken from the
    // same line.
    if (c != EOF) std::ungetc(c, input);  // what follows stays for the next read

    const std::int32_t key = number.value();
    if (key != 0 && key >= -kLargestPromptAmount && key <= kLargestPromptAmount) return key;
  }
}

int notavoMain(int argc, const char* const* argv, std::FILE* input, std::FILE* consoleStream,
               std::FILE* errors) {
  // An argc of 0 leaves no program path to step over, and the empty span leads to the usage text.
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  std::string text;
  // With a score on standard input, standard output is its transposition:
  // the console goes to standard error.
  const std::vector<std::string> names =
      scanArguments(arguments, ConsoleCharset::kCp932, text).inputNames;
  const bool readsInput =
      std::find(names.begin(), names.end(), std::string(kStandardStreams)) != names.end();
  if (readsInput) consoleStream = errors;
  // The first scan ran before the stream and its character set were known. Only its names count;
  // its text is dropped so that nothing is echoed twice.
  text.clear();
  Console console(consoleStream, consoleCharsetOf(consoleStream));
  if (arguments.empty() || asksForHelp(arguments)) {
    appendUsage(console.charset(), text);
    if (!arguments.empty()) text += messages::kHelpChoices;
    console.write(text);
    // Output that could not be written is a failure, even for help.
    if (auto reason = console.flush()) {
      reportFailure(errors, FileFailure{"standard output", *reason});
      return 1;
    }
    return 0;
  }
  CommandLine commandLine = scanArguments(arguments, console.charset(), text);
  console.write(text);

  // A request that cannot be carried out touches no file.
  std::variant<RunRequest, FileFailure> asked = requestOf(commandLine);
  if (const FileFailure* refused = std::get_if<FileFailure>(&asked)) {
    // Shows the echoed arguments ahead of the refusal, since both may go to the same stream.
    console.flush();
    reportFailure(errors, *refused);
    return 1;
  }
  RunRequest& request = std::get<RunRequest>(asked);

  RunOptions options;
  options.quiet = commandLine.quiet;
  // hardware_concurrency may return 0 when the number is unknown; at least one job is kept.
  options.jobs = std::max(1u, std::thread::hardware_concurrency());
  if (commandLine.jobs) {
    const std::optional<std::size_t> jobs = jobsOf(*commandLine.jobs);
    if (!jobs) {
      console.flush();
      reportFailure(errors, FileFailure{"-j", std::string(messages::kJobsNeedANumber)});
      return 1;
    }
    options.jobs = *jobs;
  }
  // This is what -o leaves when it is the last argument.
  if (commandLine.outputFolder && commandLine.outputFolder->empty()) {
    console.flush();
    reportFailure(errors, FileFailure{"-o", std::string(messages::kOutputFolderNeedsAName)});
    return 1;
  }

  // Names that cannot be scores are reported before anything is asked.
  bool anyFailed = false;
  const ScoreList list = listScores(commandLine.inputNames, commandLine.outputFolder);
  // A refused name does not stop the others: they are still transposed, and the exit code becomes
  // 1.
  for (const FileFailure& refused : list.refused) {
    reportFailure(errors, refused);
    anyFailed = true;
  }
  if (commandLine.inputNames.empty()) {
    reportFailure(errors, FileFailure{"", std::string(messages::kNoScoreNamed)});
    anyFailed = true;
  }
  // The stream can be read through only once, so it cannot serve two scores.
  if (std::count(commandLine.inputNames.begin(), commandLine.inputNames.end(),
                 std::string(kStandardStreams)) > 1) {
    console.flush();
    reportFailure(errors, FileFailure{"-", std::string(messages::kStandardInputOnce)});
    return 1;
  }
  std::vector<ScoreJob> scores = list.jobs;
  // One answer serves all the scores, and with none left to transpose nothing is asked.
  if (!scores.empty() && needsAmount(request)) {
    // The score occupies standard input, so an amount read there would eat its first bytes.
    if (readsInput) {
      console.flush();
      reportFailure(errors, FileFailure{"-", std::string(messages::kStandardInputHoldsTheScore)});
      return 1;
    }
    console.flush();
    const std::optional<std::int32_t> key = readTranspositionAmount(input, console);
    if (!key) {
      reportFailure(errors, FileFailure{"standard input", std::string(messages::kNoAmountGiven)});
      // With the list empty, the 0 set as the key below is applied to no score.
      scores.clear();
      anyFailed = true;
    }
    request.how.key = key.value_or(0);
  }
  // Empties the console before runScores gets the same stream, and stops before any score is
  // transposed if that fails.
  if (auto reason = console.flush()) {
    reportFailure(errors, FileFailure{"standard output", *reason});
    return 1;
  }
  if (!runScores(scores, list.outputsPassedOver, request, options, consoleStream, errors,
                 console.charset())) {
    anyFailed = true;
  }
  return anyFailed ? 1 : 0;
}

}  // namespace notavo
