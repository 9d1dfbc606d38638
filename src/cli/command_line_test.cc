/*
 * Checks how arguments become a CommandLine and console lines, how key values convert, which
 * arguments ask for help, how the amount prompt repeats, and whether the Japanese messages agree
 * between CP932 and UTF-8. The scan and prompt tests are tables: a small helper runs each row and
 * returns the parsed value with the exact console bytes, so a missing line feed or a changed order
 * of lines fails the row.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cli/messages.h"

namespace notavo {
namespace {

struct Scanned {
  CommandLine commandLine;
  std::string console;
};

Scanned scan(std::vector<const char*> arguments) {
  Scanned result;
  result.commandLine = scanArguments(arguments, ConsoleCharset::kCp932, result.console);
  return result;
}

// The position counts from 1 over all arguments, options and their values included: in "-key 3
// song.musicxml" the name is argument 3, though it is the only score.
std::string fileLine(int position, std::string_view name) {
  return std::to_string(position) + std::string(messages::kFileArgumentLabel.cp932) +
         std::string(name) + "\n";
}

TEST(CommandLine, ScansArgumentsIntoConsoleLines) {
  // Expected behind "key= 0" whenever "-key" has a value that converts to 0, be it "0" or "abc".
  // Without "-key" the amount is 0 as well, but no line appears.
  const std::string zero(messages::kKeyIsZero.cp932);
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> names;
    std::int32_t key;
    std::string console;
  };
  // Lines come in argument order, and a repeated "-key" shows both amounts while the last one
  // counts. A "-key" with nothing behind it leaves no trace, and "-KEY" is a name because options
  // are matched by case.
  const Case cases[] = {
      {{"-key", "3", "song.musicxml"},
       {"song.musicxml"},
       3,
       "key= 3\n" + fileLine(3, "song.musicxml")},
      {{"song.musicxml", "-key", "-3"},
       {"song.musicxml"},
       -3,
       fileLine(1, "song.musicxml") + "key= -3\n"},
      {{"song.musicxml", "-key"}, {"song.musicxml"}, 0, fileLine(1, "song.musicxml")},
      {{"-key", "0", "a.musicxml"},
       {"a.musicxml"},
       0,
       "key= 0\n" + zero + fileLine(3, "a.musicxml")},
      {{"-key", "abc", "a.musicxml"},
       {"a.musicxml"},
       0,
       "key= 0\n" + zero + fileLine(3, "a.musicxml")},
      {{"-key", "7x"}, {}, 7, "key= 7\n"},
      {{"-key", "+7"}, {}, 7, "key= 7\n"},
      {{"a.musicxml", "b.musicxml"},
       {"a.musicxml", "b.musicxml"},
       0,
       fileLine(1, "a.musicxml") + fileLine(2, "b.musicxml")},
      {{"-key", "3", "-key", "5", "s.musicxml"},
       {"s.musicxml"},
       5,
       "key= 3\nkey= 5\n" + fileLine(5, "s.musicxml")},
      {{"-KEY", "3"}, {"-KEY", "3"}, 0, fileLine(1, "-KEY") + fileLine(2, "3")},
      {{"-key", "3", "4"}, {"4"}, 3, "key= 3\n" + fileLine(3, "4")},
      // Behind "--" every argument is a name.
      {{"-key", "2", "--", "-x.xml", "-key", "-full"},
       {"-x.xml", "-key", "-full"},
       2,
       "key= 2\n" + fileLine(4, "-x.xml") + fileLine(5, "-key") + fileLine(6, "-full")},
      {{"--", "--"}, {"--"}, 0, fileLine(2, "--")},
  };
  for (const Case& c : cases) {
    const Scanned s = scan(c.arguments);
    EXPECT_EQ(s.commandLine.inputNames, c.names) << c.console;
    EXPECT_EQ(s.commandLine.key, c.key) << c.console;
    EXPECT_EQ(s.console, c.console);
  }
}

TEST(CommandLine, ConvertsKeyValuesLikeAtoiButSaturates) {
  // At most one sign is taken, so in "+-3" the "-" ends the number before any digit and gives 0.
  // 24 passes because the limit of 12 belongs to the prompt, not to this conversion.
  EXPECT_EQ(convertKeyValue(" \t 12"), 12);
  EXPECT_EQ(convertKeyValue("-12abc"), -12);
  EXPECT_EQ(convertKeyValue("+-3"), 0);
  EXPECT_EQ(convertKeyValue(""), 0);
  EXPECT_EQ(convertKeyValue("24"), 24);
  EXPECT_EQ(convertKeyValue("99999999999"), 2147483647);
  EXPECT_EQ(convertKeyValue("-99999999999"), -2147483648);
}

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
  // A stream open for both must be repositioned between writing and reading; this also puts the
  // first typed byte next.
  std::rewind(input);
  Console shown(console, ConsoleCharset::kCp932);
  result.key = readTranspositionAmount(input, shown);
  std::rewind(console);
  // An int keeps EOF apart from every byte value, which the bytes of double-byte text need.
  for (int c = std::fgetc(console); c != EOF; c = std::fgetc(console)) {
    result.console.push_back(static_cast<char>(c));
  }
  std::fclose(console);
  std::fclose(input);
  return result;
}

// The expected console is prompts and nothing else: typed text comes from a file and is not
// echoed, and a refused amount gets no message of its own.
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
  // The count is the number of times an amount was asked for. In the second row 13, -13 and 0 are
  // each refused and 12 is taken at the fourth prompt; in "0\nfoo" the 0 is refused, then "foo" is
  // dropped up to the end of input, which gives no amount after two prompts.
  const Case cases[] = {
      {"5\n", 5, 1},
      {"13\n-13\n0\n12\n", 12, 4},
      {"-12\n", -12, 1},
      {"abc\n-4\n", -4, 2},        // a line without a number is dropped
      {"\n\n  7\n", 7, 1},         // white space is skipped, as a number read does
      {"13 5\n", 5, 2},            // numbers on one line are read one by one
      {"x 13 y\n3\n", 3, 2},       // the rest of a line without a number goes too
      {"99999999999\n2\n", 2, 2},  // too large, never wraps into range
      {"", std::nullopt, 1},       // end of input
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

namespace notavo {
namespace {

TEST(CommandLine, HelpIsAskedForByItsUsualNames) {
  const std::vector<const char*> help = {"-h"};
  const std::vector<const char*> longHelp = {"song.musicxml", "--help"};
  // Only the whole argument counts, so "-h3" is no request for help.
  const std::vector<const char*> none = {"-key", "-h3", "song.musicxml"};
  const std::vector<const char*> named = {"--", "-h"};
  EXPECT_TRUE(asksForHelp(help));
  EXPECT_TRUE(asksForHelp(longHelp));
  EXPECT_FALSE(asksForHelp(none));
  EXPECT_FALSE(asksForHelp(named));
}

// Both texts are reduced to their ASCII bytes with one "*" for each Japanese character, then
// compared.
TEST(CommandLine, JapaneseTextsReadTheSameInBothCodePages) {
  // The UTF-8 texts are the CP932 ones, character for character: the same
  // ASCII bytes in the same places around the Japanese.
  for (const messages::ConsoleText* text :
       {&messages::kKeyIsZero, &messages::kFileArgumentLabel, &messages::kUsage1,
        &messages::kUsage2, &messages::kUsage3, &messages::kUsage4, &messages::kPrompt,
        &messages::kInputNameLabel, &messages::kOutputNameLabel}) {
    std::string asciiCp932, asciiUtf8;
    for (std::size_t i = 0; i < text->cp932.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text->cp932[i]);
      // The second byte of a CP932 character can lie in the ASCII range, as in 0x83 0x5C, so it
      // must be skipped with its lead byte. This holds for texts without half-width katakana,
      // which take a single byte each.
      if (byte >= 0x81) {
        ++i;  // a double-byte character
        asciiCp932 += '*';
      } else {
        asciiCp932 += static_cast<char>(byte);
      }
    }
    for (std::size_t i = 0; i < text->utf8.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text->utf8[i]);
      // A lead byte gives the one "*"; continuation bytes, 0x80 to 0xBF, match neither test and
      // add nothing, so a three-byte character still counts once.
      if (byte >= 0xC0) asciiUtf8 += '*';
      if (byte < 0x80) asciiUtf8 += static_cast<char>(byte);
    }
    EXPECT_EQ(asciiCp932, asciiUtf8) << text->utf8;
  }
}

}  // namespace
}  // namespace notavo
