/*
 * Turns the program's arguments into one transposition run and an exit status. scanArguments
 * collects the key, the input name and the text that echoes them; notavoMain writes that text,
 * asks on the input for an amount while the key is still 0, and then calls runTransposition.
 * Problems on the way become a RunFailure, reported in one place at the end with status 1. Numbers
 * from the arguments and from the prompt go through the same saturating accumulator, but only the
 * prompt restricts their range.
 */
#include "driver/command_line.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "driver/run.h"
#include "messages.h"

namespace notavo {

namespace {

constexpr std::int32_t kLargestPromptAmount = 12;

bool isCSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Accumulates decimal digits into a value that saturates at the 32-bit limit
// of its sign.
class SaturatingNumber {
 public:
  explicit SaturatingNumber(bool negative) : negative_(negative) {}
  void addDigit(int digit) {
    // The limit is 2147483648, one more than the largest 32-bit value, so that the smallest
    // negative number can be reached. Clamping after each digit keeps the next multiplication by
    // ten well inside 64 bits, however many digits follow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    magnitude_ = std::min(magnitude_ * 10 + digit, kLimit);
  }
  std::int32_t value() const {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // For the digits 2147483648, a negative number gives -2147483648 and a positive one is cut to
    // 2147483647.
    return static_cast<std::int32_t>(negative_ ? -magnitude_ : std::min(magnitude_, kMax));
  }

 private:
  bool negative_;
  std::int64_t magnitude_ = 0;
};

bool writeAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// A failure without a file, such as a missing score name, prints only the program name and the
// reason.
void reportFailure(std::FILE* errors, const RunFailure& failure) {
  std::string line(messages::kProgramName);
  line += ": ";
  if (!failure.file.empty()) line += failure.file + ": ";
  line += failure.reason;
  line += '\n';
  writeAll(errors, line);
  std::fflush(errors);
}

}  // namespace

// Skips white space, takes one optional sign and reads digits up to the first other character, so
// "12abc" gives 12. Text without digits gives 0, which notavoMain treats as no key given.
std::int32_t convertKeyValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  SaturatingNumber number(negative);
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number.addDigit(text[i] - '0');
  return number.value();
}

CommandLine scanArguments(std::span<const char* const> arguments, std::string& console) {
  CommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "-key") {
      // Without a following argument, -key changes nothing. Otherwise the next argument is
      // consumed whatever it is: "-key -key" gives 0. A repeated -key replaces the earlier value.
      if (i + 1 < arguments.size()) {
        result.key = convertKeyValue(arguments[++i]);
        console.append(messages::kKeyValue);
        console.append(std::to_string(result.key));
        console.push_back('\n');
        if (result.key == 0) console.append(messages::kKeyIsZero);
      }
      continue;
    }
    // With several names the last one is used, though each is echoed.
    result.inputName = std::string(argument);
    console.append(std::to_string(i + 1));  // positions count from the program's path
    console.append(messages::kFileArgumentLabel);
    console.append(argument);
    console.push_back('\n');
  }
  return result;
}

void appendUsage(std::string& console) {
  console.append(messages::kUsage1);
  console.append(messages::kUsage2);
  console.append(messages::kUsage3);
  console.append(messages::kUsage4);
}

// Asks until it reads a number from -12 to 12 other than 0. End of input before any digit gives
// nothing, but a number that ends right at the end of input still counts.
std::optional<std::int32_t> readTranspositionAmount(std::FILE* input, std::FILE* console) {
  for (;;) {
    writeAll(console, messages::kPrompt);
    std::fflush(console);  // the prompt must show before the wait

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
    // A number out of range does not drop the rest of its line: for "13 5", 13 is refused, the
    // prompt appears again and 5 is read without further typing.
    if (c != EOF) std::ungetc(c, input);  // what follows stays for the next read

    const std::int32_t key = number.value();
    if (key != 0 && key >= -kLargestPromptAmount && key <= kLargestPromptAmount) return key;
  }
}

int notavoMain(int argc, const char* const* argv, std::FILE* input, std::FILE* console,
               std::FILE* errors) {
  // argc may be 0, and then there is no program path to skip.
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  std::string text;
  CommandLine commandLine = scanArguments(arguments, text);
  if (arguments.empty()) appendUsage(text);
  writeAll(console, text);

  std::optional<RunFailure> failure;
  if (arguments.empty()) {
    // Usage only.
  } else if (!commandLine.inputName) {
    failure = RunFailure{"", std::string(messages::kNoScoreNamed)};
  } else if (commandLine.inputName->size() < messages::kScoreSuffix.size()) {
    failure = RunFailure{*commandLine.inputName, std::string(messages::kNameTooShort)};
  } else {
    if (commandLine.key == 0) {
      std::fflush(console);
      const std::optional<std::int32_t> key = readTranspositionAmount(input, console);
      if (!key) failure = RunFailure{"standard input", std::string(messages::kNoAmountGiven)};
      // The 0 stored when no amount came is never used, because the failure set above keeps
      // runTransposition from being called.
      commandLine.key = key.value_or(0);
    }
    // Memory or threads running out end the run like any other failure:
    // everything it made is cleaned up on the way here.
    try {
      if (!failure) failure = runTransposition(*commandLine.inputName, commandLine.key, console);
    } catch (const std::bad_alloc&) {
      failure = RunFailure{*commandLine.inputName, std::string(messages::kOutOfMemory)};
    } catch (const std::exception& error) {
      failure = RunFailure{*commandLine.inputName, error.what()};
    }
  }

  // Console writes above are not checked one by one; their errors show here, at the flush or in
  // the stream's error flag. An earlier failure takes precedence over them.
  if (!failure && (std::fflush(console) != 0 || std::ferror(console))) {
    failure = RunFailure{"standard output",
                         std::string(messages::kConsoleWriteFailed) + ": " + std::strerror(errno)};
  }
  if (failure) {
    reportFailure(errors, *failure);
    return 1;
  }
  return 0;
}

}  // namespace notavo
