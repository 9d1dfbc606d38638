/*
 * Turns the arguments of a command line into the choices of a run, in two passes around one table
 * of options. The scan sorts arguments into score names, options with their values, and lines to
 * echo, and refuses nothing. The check then walks the table, not the command line: for each row it
 * gathers the values given and passes them to that row's function, which writes into one shared
 * Choices. Row order is therefore part of the behaviour, since a row may read what an earlier one
 * entered, and the first refusal met ends the walk. The help and the hint for mistyped options
 * read the same rows.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <limits>

#include "cli/messages.h"
#include "music/instruments.h"
#include "music/numbers.h"
#include "music/pitch_range.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

using Refusal = std::optional<std::string_view>;

// Letter steps as typed: a whole number, sign allowed, within a hundred
// octaves (no note survives more).
std::optional<std::int64_t> stepsOf(std::string_view text) {
  const std::optional<std::int64_t> steps = parseWholeNumber(text);
  // An octave is seven letters, so a hundred octaves are 700 steps: 700 and -700 pass, 701 does
  // not. Zero is refused because it would move nothing, and a text that is no number leaves by the
  // same way.
  if (!steps || *steps == 0 || *steps > 700 || *steps < -700) return std::nullopt;
  return steps;
}

// The scores transposed at once, as typed: a whole number from 1 to 256.
std::optional<std::size_t> jobsOf(std::string_view text) {
  const std::optional<std::int64_t> jobs = parseWholeNumber(text);
  // The range is tested while the number still has its sign, so the cast below can neither wrap a
  // negative nor lose a value.
  if (!jobs || *jobs < 1 || *jobs > 256) return std::nullopt;
  return static_cast<std::size_t>(*jobs);
}

// Spells out the six bytes that isspace takes in the C locale, so the result does not hang on the
// locale of the process.
bool isCSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The rows hold spans over these arrays, not copies, so the arrays need static storage. A pair
// that cannot go together is listed in one row only: the check looks at everything typed,
// whichever came first, and the row with the list is the one the refusal names. "-key 2 -to F" is
// refused under -to.
constexpr std::array<std::string_view, 1> kWithKey{"-key"};
constexpr std::array<std::string_view, 2> kWithKeyOrTo{"-key", "-to"};
constexpr std::array<std::string_view, 5> kWithAnyMove{"-key", "-to", "-by", "-concert",
                                                       "-written"};
constexpr std::array<std::string_view, 1> kWithWritten{"-written"};
constexpr std::array<std::string_view, 2> kWithConcertOrWritten{"-concert", "-written"};
constexpr std::array<std::string_view, 6> kWithAmount{"-key",      "-to",      "-by",
                                                      "-diatonic", "-concert", "-written"};

// A range as -fit takes it: two pitches, or a voice or instrument of the
// table by its sounding range (named then as typed).
std::optional<FitRequest> fitOf(std::string_view text) {
  // A pitch range is tried before the table of instruments. The second member stays empty for it,
  // and otherwise holds the id from the table, not the text typed.
  if (const std::optional<PitchRange> range = parsePitchRange(text)) {
    return FitRequest{*range, {}, {}};
  }
  if (const Instrument* instrument = instrumentNamed(text)) {
    return FitRequest{instrument->soundingRange(), std::string(instrument->id), {}};
  }
  return std::nullopt;
}

// One row an option: name, value, summary, example, how it takes its
// value, whether it is a musician's choice, the options it cannot go with
// and the refusal then, the refusal of an empty value, and how it enters the
// choices.
// clang-format off
const Option kOptions[] = {
    {"-key", "N", "N semitones up or down", "notavo -key -2 song.musicxml",
     OptionValue::kNextIfGiven, false, {}, {}, {},
     +[](Choices& c, std::string_view value) -> Refusal {
       // The conversion has no failure, so -key refuses nothing: "abc" enters as 0. The echo uses
       // the same function, and so shows the amount that is entered here.
       c.request.how.key = convertKeyValue(value);
       return std::nullopt;
     }},
    {"-full", "", "as a musician writes it: keys, spelling, accidentals, chords",
     "notavo -full -key 3 song.musicxml", OptionValue::kNone, true, {}, {}, {},
     +[](Choices&, std::string_view) -> Refusal { return std::nullopt; }},
    {"-to", "NOTE", "to a new tonic, the nearer way; +NOTE up, -NOTE down", "notavo -to -Eb song.musicxml",
     OptionValue::kNext, true, kWithKey, messages::kKeyAndTo, messages::kToNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       // A sign first asks for the way: + up, - down.
       const int direction = value.starts_with('+') ? 1 : value.starts_with('-') ? -1 : 0;
       // The sign is cut off before the parse, which is to see the tonic alone: "-Eb" becomes
       // direction -1 and "Eb".
       if (direction != 0) value.remove_prefix(1);
       if (!(c.request.how.tonic = parseTonic(value))) return messages::kNotATonic;
       // Set only after the parse, whose assignment replaces the whole optional. Before it there
       // may be no tonic to write to.
       c.request.how.tonic->direction = direction;
       return std::nullopt;
     }},
    {"-by", "INTERVAL", "by an interval named", "notavo -by -P5 song.musicxml",
     OptionValue::kNext, true, kWithKeyOrTo, messages::kByAndKeyOrTo, messages::kByNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       TranspositionRequest& how = c.request.how;
       if (!(how.interval = parseIntervalName(value))) return messages::kNotAnInterval;
       // The interval also fills the plain amount: M3 sets key to 4. No typed -key is overwritten,
       // because the conflicts of this row have been checked by now.
       how.key = how.interval->semitones;
       // The output is named by the interval as typed, without a plus sign.
       if (value.starts_with('+')) value.remove_prefix(1);
       // Only a plus is dropped: "+M3" is kept as "M3", while "-P5" keeps its minus and so its
       // direction.
       c.request.intervalName = value;
       return std::nullopt;
     }},
    {"-diatonic", "N", "N letters within the key", "notavo -diatonic 2 song.musicxml",
     OptionValue::kNext, true, kWithAnyMove, messages::kDiatonicAndOthers, {},
     +[](Choices& c, std::string_view value) -> Refusal {
       // This row gives no reason for an empty value, so such a value passes the first check and
       // meets the conflicts next. An empty -diatonic beside "-key 2" is thus refused for the
       // pair, not for the number.
       if (!(c.request.how.diatonic = stepsOf(value))) return messages::kDiatonicNeedsSteps;
       return std::nullopt;
     }},
    {"-concert", "", "transposing instruments at sounding pitch",
     "notavo -concert -to F band.musicxml",
     OptionValue::kNone, true, kWithWritten, messages::kConcertAndWritten, {},
     +[](Choices& c, std::string_view) -> Refusal {
       // Shares its field with -written, and the later row would overwrite the earlier. The
       // conflict listed here keeps the two apart.
       c.request.how.change = PitchChange::kToConcert;
       return std::nullopt;
     }},
    {"-written", "", "a concert score back as written", "notavo -written band.musicxml",
     OptionValue::kNone, true, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       // Needs no conflict list of its own: the row of -concert stands earlier and has already
       // refused the pair.
       c.request.how.change = PitchChange::kToWritten;
       return std::nullopt;
     }},
    {"-part", "NAME", "only that part: id, name or abbreviation in any case, again for more",
     "notavo -key 2 -part Cl. band.mxl",
     OptionValue::kNext, false, kWithConcertOrWritten, messages::kPartAndConcert,
     messages::kPartNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       // Appends where other rows assign, because this row is entered once for each value, in the
       // order typed.
       c.request.how.parts.emplace_back(value);
       return std::nullopt;
     }},
    {"-fit", "RANGE", "the key that fits a range, voice or instrument: A3-E5, alto, tenor-sax",
     "notavo -fit alto song.musicxml",
     OptionValue::kNext, true, kWithAmount, messages::kFitAndOthers, messages::kFitNeedsARange,
     +[](Choices& c, std::string_view value) -> Refusal {
       if (!(c.request.fit = fitOf(value))) return messages::kNotARange;
       return std::nullopt;
     }},
    {"-for", "INSTRUMENT", "a part written for an instrument: clarinet, alto-sax, \"horn in F\"",
     "notavo -for clarinet flute.musicxml",
     OptionValue::kNext, true, kWithAmount, messages::kForAndOthers, messages::kForNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       if (!(c.request.how.instrument = instrumentNamed(value))) return messages::kNotAnInstrument;
       return std::nullopt;
     }},
    {"-melody", "NAME", "with -fit: the part that holds the melody (else the first with notes)",
     "notavo -fit bass -melody P2 a.mxl",
     OptionValue::kNext, false, {}, {}, messages::kMelodyNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       // (-fit stands before it in the table: it has been entered.)
       if (!c.request.fit) return messages::kMelodyOnlyWithFit;
       c.request.fit->melody = std::string(value);
       return std::nullopt;
     }},
    {"-range", "", "each part's lowest and highest note and key; nothing written",
     "notavo -range -fit alto choir", OptionValue::kNone, false, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       c.range = true;
       return std::nullopt;
     }},
    {"-json", "", "with -range: a JSON object a part, one a line", "notavo -range -json song.mxl",
     OptionValue::kNone, false, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       // What counts is the order of the rows, not of the arguments: "-json -range" is taken as
       // well, since -range has been entered when this runs. Moving this row above -range would
       // refuse both spellings.
       if (!c.range) return messages::kJsonOnlyWithRange;
       c.json = true;
       return std::nullopt;
     }},
    {"-q", "", "no banners or note lines (names, range, failures, summary stay)", "",
     OptionValue::kNone, false, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       c.options.quiet = true;
       return std::nullopt;
     }},
    {"-j", "N", "N scores at once (default: one per core)", "notavo -j 2 -key 2 choir",
     OptionValue::kNext, false, {}, {}, {},
     +[](Choices& c, std::string_view value) -> Refusal {
       if (!(c.options.jobs = jobsOf(value))) return messages::kJobsNeedANumber;
       return std::nullopt;
     }},
    {"-o", "DIR", "outputs into DIR, each folder's tree kept", "notavo -o out -key 2 choir",
     OptionValue::kNext, false, {}, {}, messages::kOutputFolderNeedsAName,
     +[](Choices& c, std::string_view value) -> Refusal {
       c.outputFolder = std::string(value);
       return std::nullopt;
     }},
    {"-list", "", "the scores a run would take, a line each; none transposed",
     "notavo -list choir", OptionValue::kNone, false, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       c.list = true;
       return std::nullopt;
     }},
    {"-0", "", "with -list: each name ends in a NUL byte", "notavo -list -0 choir | xargs -0 ls",
     OptionValue::kNone, false, {}, {}, {},
     +[](Choices& c, std::string_view) -> Refusal {
       // (-list stands before it in the table: it has been entered.)
       if (!c.list) return messages::kNulOnlyWithList;
       c.nulSeparated = true;
       return std::nullopt;
     }},
};
// clang-format on

// -part is the one option given again for more; of any other, the last
// value counts.
bool repeats(const Option& option) { return option.name == "-part"; }

// Matches the exact bytes, so "-KEY" finds nothing and is scanned as a score name. The pointer
// leads into the static table and stays valid for the whole run; choicesOf relies on it to tell
// rows apart by address.
const Option* optionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Asks what was typed, not what has been entered, so a row can find a conflict with an option
// whose own row comes later.
bool given(const CommandLine& commandLine, std::string_view name) {
  return std::any_of(commandLine.given.begin(), commandLine.given.end(),
                     [&](const GivenOption& g) { return g.option->name == name; });
}

// Accumulates decimal digits into a value that saturates at the 32-bit limit
// of its sign.
class SaturatingNumber {
 public:
  explicit SaturatingNumber(bool negative) : negative_(negative) {}
  void addDigit(int digit) {
    // 2147483648, one more than the largest 32-bit value, because that is the magnitude of the
    // smallest one.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    // Cutting back after every digit keeps the product within 21474836489, far inside 64 bits, so
    // a run of digits of any length cannot overflow.
    magnitude_ = std::min(magnitude_ * 10 + digit, kLimit);
  }
  std::int32_t value() const {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The two signs end at different limits: a negative may use the full 2147483648, a positive is
    // cut once more to 2147483647. The negation is done in 64 bits, where it cannot overflow.
    return static_cast<std::int32_t>(negative_ ? -magnitude_ : std::min(magnitude_, kMax));
  }

 private:
  bool negative_;
  std::int64_t magnitude_ = 0;
};

// The edits (one byte put in, taken out or changed) between two short
// texts, up to `most` + 1.
std::size_t editsBetween(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t longer = std::max(a.size(), b.size());
  const std::size_t shorter = std::min(a.size(), b.size());
  // One edit changes the length by at most one, so a larger difference in length settles the
  // answer without the table below.
  if (longer - shorter > most) return most + 1;
  // A single row of the usual edit-distance table. After pass i, row[j] holds the edits between
  // the first i bytes of a and the first j bytes of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is kept before it is overwritten, as the next column needs it for its
      // diagonal.
      const std::size_t above = row[j];
      // Here row[j] is still the previous pass and row[j - 1] already this one: a byte taken out,
      // a byte put in, or a byte kept or changed. "fulll" against "full" ends at 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const Option> options() { return kOptions; }

std::int32_t convertKeyValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Steps past one sign at most. In "+-3" the minus is then no digit, the loop below stops at once
  // and the value is 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  SaturatingNumber number(negative);
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number.addDigit(text[i] - '0');
  return number.value();
}

CommandLine scanArguments(std::span<const char* const> arguments) {
  CommandLine result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Behind "--" every argument is a score name, "-key" or "-x.xml" too.
    const Option* option = optionsEnded ? nullptr : optionNamed(argument);
    // The array starts behind the program's path, so index i is position i + 1: a score typed
    // first is echoed as 1.
    if (option == nullptr) {
      result.inputNames.emplace_back(argument);
      result.lines.push_back(ArgumentLine{i + 1, std::nullopt, std::string(argument)});
      continue;
    }
    const bool last = i + 1 == arguments.size();
    // A closing "-key" leaves no trace, neither an entry nor an echoed line, so the run goes on as
    // if it had not been typed.
    if (option->takes == OptionValue::kNextIfGiven && last) continue;
    std::string value;
    // The next argument is taken whatever it looks like, "--" or another option's name included,
    // and the index moves past it. At the end of the line the value stays empty for choicesOf to
    // judge.
    if (option->takes != OptionValue::kNone && !last) value = arguments[++i];
    if (option->name == "-key") {
      // Echoed during the scan, so "-key 3 -key 5" shows both amounts though only 5 is used. This
      // has to come before the value is moved away below.
      result.lines.push_back(ArgumentLine{i + 1, convertKeyValue(value), {}});
    }
    result.given.push_back(GivenOption{option, std::move(value)});
  }
  return result;
}

std::string argumentLines(const CommandLine& commandLine, ConsoleCharset charset) {
  std::string console;
  for (const ArgumentLine& line : commandLine.lines) {
    // Tests that there is an amount, not that it differs from zero: an amount of 0 still prints
    // its line, with the notice after it.
    if (line.key) {
      console.append(messages::kKeyValue);
      console.append(std::to_string(*line.key));
      console.push_back('\n');
      if (*line.key == 0) console.append(inCharset(messages::kKeyIsZero, charset));
    } else {
      console.append(std::to_string(line.position));
      console.append(inCharset(messages::kFileArgumentLabel, charset));
      console.append(shownOnConsole(line.name));
      console.push_back('\n');
    }
  }
  return console;
}

std::variant<Choices, FileFailure> choicesOf(const CommandLine& commandLine) {
  Choices choices;
  for (const Option& option : kOptions) {
    std::vector<std::string_view> values;
    // The values are views into the command line, which must outlive this call.
    for (const GivenOption& g : commandLine.given) {
      if (g.option == &option) values.push_back(g.value);
    }
    if (values.empty()) continue;
    // Leaves the last value alone, so earlier ones are not even parsed: "-to X -to Eb" is taken.
    // The check above ensures there is a last one.
    if (!repeats(option)) values.erase(values.begin(), values.end() - 1);
    const auto refusal = [&](std::string_view reason) {
      return FileFailure{std::string(option.name), std::string(reason)};
    };
    if (option.musician) choices.request.how.full = true;
    // All values are tested before any is entered. Options without a value carry an empty string
    // from the scan, hence the test of how the row takes its value.
    for (const std::string_view value : values) {
      if (value.empty() && !option.emptyReason.empty() && option.takes != OptionValue::kNone) {
        return refusal(option.emptyReason);
      }
    }
    // Conflicts come before the value is read, so a bad value in a forbidden pair is refused for
    // the pair.
    for (const std::string_view other : option.conflicts) {
      if (given(commandLine, other)) return refusal(option.conflictReason);
    }
    for (const std::string_view value : values) {
      if (const Refusal refused = option.enter(choices, value)) return refusal(*refused);
    }
  }
  return choices;
}

// Looks at the raw arguments one by one, without the table, so an "-h" standing where an option
// expects its value asks for help too.
bool asksForHelp(std::span<const char* const> arguments) {
  for (const std::string_view argument : arguments) {
    if (argument == "--") return false;  // names follow
    if (argument == "-h" || argument == "--help") return true;
  }
  return false;
}

std::optional<std::string_view> optionLike(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') return std::nullopt;
  // A text of dashes alone has no other byte to find. Its size is used then, giving an empty word,
  // where substr would throw for npos.
  std::string word(argument.substr(argument.find_first_not_of('-') == std::string_view::npos
                                       ? argument.size()
                                       : argument.find_first_not_of('-')));
  // A dot marks a file name such as "-x.xml", which gets no hint.
  if (word.empty() || word.find('.') != std::string::npos) return std::nullopt;
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The first row near enough wins: "-fot" is one letter from both -fit and -for, and is told
  // -fit.
  for (const Option& option : kOptions) {
    const std::string_view name = option.name.substr(1);
    // A short name only as it is spelled; a longer one a letter off too.
    const std::size_t most = name.size() >= 3 ? 1 : 0;
    if (editsBetween(word, name, most) <= most) return option.name;
  }
  return std::nullopt;
}

std::string optionsHelp() {
  // Names and values in one column, the summary in the next, the example in
  // a third when the summary leaves room for it, else on a line of its own.
  constexpr std::size_t kSummaryColumn = 16, kExampleColumn = 52;
  const auto row = [&](std::string_view named, std::string_view summary, std::string_view example) {
    // With its two leading blanks "-for INSTRUMENT" takes 17 columns, so its summary starts at 18
    // instead of 16.
    std::string line = "  " + std::string(named);
    // A long name pushes its summary along rather than losing its end.
    line.resize(std::max(kSummaryColumn, line.size() + 1), ' ');
    line += summary;
    if (example.empty()) return line + "\n";
    // Two blanks must fit between summary and example. A line of 50 bytes keeps its example beside
    // it; one of 51 sends it to a new line, where the padding is counted from the line break so
    // that it still starts at column 52.
    if (line.size() + 2 > kExampleColumn) line += "\n";
    const std::size_t lineStart = line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1;
    line.resize(lineStart + kExampleColumn, ' ');
    return line + std::string(example) + "\n";
  };
  std::string help = "Options:\n";
  for (const Option& option : kOptions) {
    std::string named(option.name);
    if (!option.value.empty()) named += " " + std::string(option.value);
    help += row(named, option.summary, option.example);
  }
  // These three are no rows of the table, so their help is written by hand.
  help += row("FOLDER", "every .musicxml, .xml and .mxl score below it", "");
  help += row("-", "the score from standard input to standard output",
              "notavo -key 2 - < a.mxl > b.mxl");
  help += row("--", "every argument behind it is a score name", "");
  help += "Outputs: song(3).musicxml, song(M3), song(diatonic2), song(concert,2), song(3,Cl.)\n";
  // The voices and instruments -fit takes, by their short names, wrapped.
  std::string line = "Voices and instruments:";
  for (const Instrument& instrument : instruments()) {
    // Counts the blank before the name. A full line is put out only when the next name does not
    // fit, so the last one is still waiting at the return.
    if (line.size() + 1 + instrument.id.size() > 78) {
      help += line + "\n";
      line = " ";
    }
    line += " " + std::string(instrument.id);
  }
  return help + line + "\n";
}

}  // namespace notavo
