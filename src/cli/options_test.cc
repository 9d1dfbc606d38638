/*
 * Feeds argument lists through the scan, the echo and the checks, and compares names, amounts,
 * console bytes and refusals with what is expected. Most tests walk a list of cases and stream
 * part of the case into the message, so a failure tells which one it was. Other tests hold the
 * help, the manual page and the README against the option table, reading the last two from the
 * source tree.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "cli/messages.h"

namespace notavo {
namespace {

// The key stays 0 when the choices are refused, just as when no -key is given.
struct Scanned {
  CommandLine commandLine;
  std::string console;
  std::int64_t key = 0;
};

// Echoes in CP932, so the expected texts below are built from the cp932 members of the messages.
Scanned scan(std::vector<const char*> arguments) {
  Scanned result;
  result.commandLine = scanArguments(arguments);
  result.console = argumentLines(result.commandLine, ConsoleCharset::kCp932);
  const auto choices = choicesOf(result.commandLine);
  if (const Choices* chosen = std::get_if<Choices>(&choices)) result.key = chosen->request.how.key;
  return result;
}

// Puts the name in unchanged, so it serves for names the console shows as they are. Positions
// start at 1, the first argument behind the program's path.
std::string fileLine(int position, std::string_view name) {
  return std::to_string(position) + std::string(messages::kFileArgumentLabel.cp932) +
         std::string(name) + "\n";
}

TEST(CommandLine, ScansArgumentsIntoConsoleLines) {
  const std::string zero(messages::kKeyIsZero.cp932);
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> names;
    std::int32_t key;
    std::string console;
  };
  // A "-key" at the end of the line leaves neither a line nor an amount. A repeated one echoes
  // each amount while the last counts, and "-KEY" is a name because options are matched by exact
  // case.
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
    EXPECT_EQ(s.key, c.key) << c.console;
    EXPECT_EQ(s.console, c.console);
  }
}

TEST(CommandLine, ChoicesAreCheckedInTheOrderOfTheTable) {
  struct Case {
    std::vector<const char*> arguments;
    std::string option, reason;  // empty: taken
  };
  // Each refusal pins down an order as well as a text. An empty -diatonic beside -key is refused
  // for the pair, since conflicts are looked at before the value is parsed, and "-concert
  // -written" names -concert, whose row holds the conflict.
  const Case cases[] = {
      {{"-to", "F", "a.xml"}, "", ""},
      {{"-to", "X", "-to", "Eb", "a.xml"}, "", ""},  // the last value counts
      {{"a.xml", "-to"}, "-to", std::string(messages::kToNeedsAName)},
      {{"-key", "2", "-to", "F"}, "-to", std::string(messages::kKeyAndTo)},
      {{"-to", "H"}, "-to", std::string(messages::kNotATonic)},
      {{"-by", ""}, "-by", std::string(messages::kByNeedsAName)},
      {{"-to", "F", "-by", "M3"}, "-by", std::string(messages::kByAndKeyOrTo)},
      {{"-by", "M4"}, "-by", std::string(messages::kNotAnInterval)},
      {{"-diatonic", "", "-key", "2"}, "-diatonic", std::string(messages::kDiatonicAndOthers)},
      {{"-diatonic", "0"}, "-diatonic", std::string(messages::kDiatonicNeedsSteps)},
      {{"-concert", "-written"}, "-concert", std::string(messages::kConcertAndWritten)},
      {{"-part", "Cl.", "-part", ""}, "-part", std::string(messages::kPartNeedsAName)},
      {{"-j", "0"}, "-j", std::string(messages::kJobsNeedANumber)},
      {{"-j", "257"}, "-j", std::string(messages::kJobsNeedANumber)},
      {{"-o", ""}, "-o", std::string(messages::kOutputFolderNeedsAName)},
      // A wrong value of an earlier option is told first.
      {{"-o", "", "-to", "H"}, "-to", std::string(messages::kNotATonic)},
  };
  for (const Case& c : cases) {
    const auto choices = choicesOf(scanArguments(c.arguments));
    // Null when the options were taken, which the cases write as two empty strings. The file
    // member carries the option's name here.
    const FileFailure* refused = std::get_if<FileFailure>(&choices);
    EXPECT_EQ(refused ? refused->file : "", c.option) << c.reason;
    EXPECT_EQ(refused ? refused->reason : "", c.reason) << c.option;
  }
}

TEST(CommandLine, OptionsEnterTheRequest) {
  const std::vector<const char*> arguments = {"-by", "+M3", "-part", "Cl.", "-part", "P2",
                                              "-q",  "-j",  "3",     "-o",  "out",   "a.xml"};
  // The scanned command line is a temporary, gone after this statement, so the choices have to own
  // each text compared below.
  const auto checked = choicesOf(scanArguments(arguments));
  ASSERT_TRUE(std::holds_alternative<Choices>(checked));
  const Choices& choices = std::get<Choices>(checked);
  // No -full is typed: the row of -by implies it.
  EXPECT_TRUE(choices.request.how.full);
  EXPECT_EQ(choices.request.how.key, 4);
  EXPECT_EQ(choices.request.intervalName, "M3");
  EXPECT_EQ(choices.request.how.parts, (std::vector<std::string>{"Cl.", "P2"}));
  EXPECT_TRUE(choices.options.quiet);
  EXPECT_EQ(choices.options.jobs, 3u);
  EXPECT_EQ(choices.outputFolder, "out");
  // The typed interval stands in the mark in place of the amount 4, followed by the parts in the
  // order given.
  EXPECT_EQ(outputMarkOf(choices.request, 4), "M3,Cl.,P2");
}

TEST(CommandLine, AMistypedOptionIsToldTheOptionItLooksLike) {
  // Covers an extra dash, another case, and one letter added ("-fulll"), left out ("-concrt") or
  // changed ("-diatonik").
  const std::pair<std::string_view, std::string_view> hinted[] = {
      {"--key", "-key"}, {"-Key", "-key"},          {"-fulll", "-full"}, {"-ful", "-full"},
      {"--to", "-to"},   {"-concrt", "-concert"},   {"--part", "-part"}, {"--q", "-q"},
      {"-O", "-o"},      {"-diatonik", "-diatonic"}};
  for (const auto& [argument, option] : hinted) {
    EXPECT_EQ(optionLike(argument).value_or("none"), option) << argument;
  }
  // "-oo" is one letter off -o, but names shorter than three letters allow no slip. "-k" is two
  // letters short of -key, and "key" has no dash.
  for (const std::string_view plain :
       {"3", "-", "--", "-x.xml", "-song", "-k", "-keys.musicxml", "key", "-oo"}) {
    EXPECT_EQ(optionLike(plain), std::nullopt) << plain;
  }
}

// The names the help, the manual page's OPTIONS and the README's table of
// options give, against the table's.
std::set<std::string> tableNames() {
  // A set drops the order, so the documents may list the options in another sequence than the
  // table.
  std::set<std::string> names;
  for (const Option& option : options()) names.emplace(option.name);
  return names;
}

// A file that cannot be opened gives an empty text, not an error; the callers find it by that or
// by the names then lacking.
std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CommandLine, TheHelpTheManualPageAndTheReadmeNameEveryOptionAndNoOther) {
  std::set<std::string> inHelp;
  std::istringstream help(optionsHelp());
  for (std::string line; std::getline(help, line);) {
    // Leaves out the help's rows for "-" and "--", which are not in the table. The size is tested
    // first so that line[3] exists.
    if (line.starts_with("  -") && line.size() > 3 && line[3] != ' ' && line[3] != '-') {
      // In "  -key N" the blank is found at 6, and 6 - 2 gives the four bytes of "-key".
      inHelp.insert(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  EXPECT_EQ(inHelp, tableNames());

  // In the manual page each option heads an item (.TP) of OPTIONS.
  const std::string manual = fileText(NOTAVO_SOURCE_DIR "/doc/notavo.1");
#if defined(_WIN32)
  if (manual.empty()) GTEST_SKIP() << "the source tree is not reachable from here";
#endif
  // Without this an unreadable page would show up only as a long difference between two sets.
  ASSERT_FALSE(manual.empty());
  std::set<std::string> inManual;
  std::istringstream lines(manual);
  bool inOptions = false, itemHead = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    // The flag still speaks of the line before, as it is set at the end of each pass: the line
    // after .TP is the one with the name.
    if (inOptions && itemHead) {
      // The page writes a dash as a backslash and a minus. In "\-key N" the name runs from 2 to 5,
      // and the plain dash is put back in front. With no dash found, the end computed next is not
      // used.
      const std::size_t dash = line.find("\\-");
      const std::size_t end = line.find_first_of(" \"", dash + 2);
      if (dash != std::string::npos) inManual.insert("-" + line.substr(dash + 2, end - dash - 2));
    }
    itemHead = line == ".TP";
  }
  EXPECT_EQ(inManual, tableNames());

  // The README's table of options: a row for each, "| `-key N` | ...".
  const std::string readme = fileText(NOTAVO_SOURCE_DIR "/README.md");
  std::set<std::string> inReadme;
  std::istringstream rows(readme);
  for (std::string line; std::getline(rows, line);) {
    if (!line.starts_with("| `-") || line.starts_with("| `--")) continue;
    // Starts at 3, the dash behind the bar, blank and backquote, and stops at a value's blank or
    // the closing backquote: "| `-key N` |" gives "-key".
    const std::size_t end = line.find_first_of(" `", 3);
    inReadme.insert(line.substr(3, end - 3));
  }
  EXPECT_EQ(inReadme, tableNames());
}

TEST(CommandLine, TheHelpKeepsItsColumns) {
  std::istringstream help(optionsHelp());
  for (std::string line; std::getline(help, line);) {
    EXPECT_LE(line.size(), 90u) << line;
    const std::size_t example = line.find("notavo ");
    if (example != std::string::npos && !line.starts_with("Outputs")) {
      // The same 52 as the example column in optionsHelp, so the two must change together. With
      // the limit of 90 it leaves an example 38 bytes.
      EXPECT_EQ(example, 52u) << line;
    }
  }
}

TEST(CommandLine, ConvertsKeyValuesLikeAtoiButSaturates) {
  EXPECT_EQ(convertKeyValue(" \t 12"), 12);
  EXPECT_EQ(convertKeyValue("-12abc"), -12);
  EXPECT_EQ(convertKeyValue("+-3"), 0);
  EXPECT_EQ(convertKeyValue(""), 0);
  EXPECT_EQ(convertKeyValue("24"), 24);
  // Far beyond 32 bits on both sides: the ends differ by one in magnitude.
  EXPECT_EQ(convertKeyValue("99999999999"), 2147483647);
  EXPECT_EQ(convertKeyValue("-99999999999"), -2147483648);
}

TEST(CommandLine, HelpIsAskedForByItsUsualNames) {
  const std::vector<const char*> help = {"-h"};
  const std::vector<const char*> longHelp = {"song.musicxml", "--help"};
  // "-h3" does not count, because the whole argument must match, and "-h" behind "--" is a name.
  const std::vector<const char*> none = {"-key", "-h3", "song.musicxml"};
  const std::vector<const char*> named = {"--", "-h"};
  EXPECT_TRUE(asksForHelp(help));
  EXPECT_TRUE(asksForHelp(longHelp));
  EXPECT_FALSE(asksForHelp(none));
  EXPECT_FALSE(asksForHelp(named));
}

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
      // The second byte of a double-byte character may lie in the ASCII range, so it is skipped,
      // not compared. This holds for texts without half-width katakana, which are single bytes
      // above 0x81.
      if (byte >= 0x81) {
        ++i;  // a double-byte character
        asciiCp932 += '*';
      } else {
        asciiCp932 += static_cast<char>(byte);
      }
    }
    for (std::size_t i = 0; i < text->utf8.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text->utf8[i]);
      // Only a leading byte adds a star. The bytes from 0x80 to 0xBF that continue a character add
      // nothing, so three bytes of kana count as one, as their two bytes do in CP932.
      if (byte >= 0xC0) asciiUtf8 += '*';
      if (byte < 0x80) asciiUtf8 += static_cast<char>(byte);
    }
    EXPECT_EQ(asciiCp932, asciiUtf8) << text->utf8;
  }
}

}  // namespace
}  // namespace notavo
