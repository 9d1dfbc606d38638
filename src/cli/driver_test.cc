#include "cli/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/messages.h"

namespace notavo {
namespace {

struct Prompted {
  std::optional<std::int32_t> key;
  std::string console;
};

// Standard input and the console as temporary files (binary on every
// system), so that the bytes are compared as written.
Prompted prompt(const std::string& typed) {
  std::FILE* input = std::tmpfile();
  std::FILE* console = std::tmpfile();
  Prompted result;
  if (input == nullptr || console == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return result;
  }
  std::fwrite(typed.data(), 1, typed.size(), input);
  std::rewind(input);
  StreamConsole shown(console, ConsoleCharset::kCp932);
  result.key = readTranspositionAmount(input, shown);
  std::rewind(console);
  for (int c = std::fgetc(console); c != EOF; c = std::fgetc(console)) {
    result.console.push_back(static_cast<char>(c));
  }
  std::fclose(console);
  std::fclose(input);
  return result;
}

std::string prompts(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += messages::kPrompt.cp932;
  return text;
}

TEST(CommandLine, PromptsUntilAnAmountFromMinus12To12) {
  struct Case {
    std::string typed;
    std::optional<std::int32_t> key;
    int prompts;
  };
  const Case cases[] = {
      {"5\n", 5, 1},
      {"13\n-13\n0\n12\n", 12, 4},
      {"-12\n", -12, 1},
      {"abc\n-4\n", -4, 2},             // a line without a number is dropped
      {"\n\n  7\n", 7, 1},              // white space is skipped, as a number read does
      {"13 5\n", 5, 2},                 // numbers on one line are read one by one
      {"x 13 y\n3\n", 3, 2},            // the rest of a line without a number goes too
      {"99999999999\n2\n", 2, 2},       // too large, never wraps into range
      {"0000000000000000005\n", 5, 1},  // leading zeros count for nothing
      {"", std::nullopt, 1},            // end of input
      {"0\nfoo", std::nullopt, 2},
      {"-", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    const Prompted p = prompt(c.typed);
    EXPECT_EQ(p.key, c.key) << c.typed;
    EXPECT_EQ(p.console, prompts(c.prompts)) << c.typed;
  }
}

}  // namespace
}  // namespace notavo
