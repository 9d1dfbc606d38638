#include "cli/driver.h"

#include <algorithm>
#include <cctype>
#include <variant>
#include <vector>

#include "cli/many_scores.h"
#include "cli/measure_report.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/score_list.h"
#include "io/open_score.h"
#include "io/process_guard.h"
#include "io/score_folders.h"
#include "io/standard_streams.h"
#include "transpose/plan.h"

namespace notavo {

namespace {

constexpr std::int32_t kLargestPromptAmount = 12;

void reportFailure(std::FILE* errors, const FileFailure& failure) {
  const std::string line = failureLine(failure);
  std::fwrite(line.data(), 1, line.size(), errors);
  std::fflush(errors);
}

// -list: the scores a run would take, each name as its bytes are, ended by
// a line feed or a NUL byte; nothing else on standard output.
int listTheScores(const Choices& choices, const std::vector<std::string>& names, std::FILE* output,
                  std::FILE* errors) {
  const ScoreList list = listScores(names, choices.outputFolder);
  if (list.outputFolderHoldsScores) {
    reportFailure(errors, *list.outputFolderHoldsScores);
    return 1;
  }
  for (const FileFailure& refused : list.refused) reportFailure(errors, refused);
  for (const FileFailure& warning : list.warnings) reportFailure(errors, warning);
  if (names.empty()) reportFailure(errors, FileFailure{"", std::string(messages::kNoScoreNamed)});
  std::string text;
  for (const ScoreJob& score : list.jobs) {
    text += score.input;
    text.push_back(choices.nulSeparated ? '\0' : '\n');
  }
  if (std::fwrite(text.data(), 1, text.size(), output) != text.size() || std::fflush(output) != 0) {
    reportFailure(errors,
                  FileFailure{"standard output", std::string(messages::kConsoleWriteFailed)});
    return 1;
  }
  return list.refused.empty() && !names.empty() ? 0 : 1;
}

// -range: each part of each score measured, a line a part on standard
// output (text or JSON), nothing written. A score that cannot be read is a
// failure, and the rest go on.
// Reports what the listing of `names` refused and warned of, and a command
// that names no score; true when any of it is a failure.
bool reportListing(const ScoreList& list, const std::vector<std::string>& names,
                   std::FILE* errors) {
  for (const FileFailure& refused : list.refused) reportFailure(errors, refused);
  for (const FileFailure& warning : list.warnings) reportFailure(errors, warning);
  if (names.empty()) reportFailure(errors, FileFailure{"", std::string(messages::kNoScoreNamed)});
  return !list.refused.empty() || names.empty();
}

int reportTheRanges(const Choices& choices, const std::vector<std::string>& names,
                    std::FILE* output, std::FILE* errors) {
  const ScoreList list = listScores(names, std::nullopt);
  bool anyFailed = reportListing(list, names, errors);
  const ConsoleCharset charset = consoleCharsetOf(output);
  for (const ScoreJob& score : list.jobs) {
    StandardStreams streams;
    std::string path = score.input;
    std::unique_ptr<ScoreContainer> container;
    std::optional<FileFailure> failure;
    if (score.input == kStandardStreams) {
      failure = streams.keepInput();
      path = streams.inputPath();
    }
    if (!failure) failure = openScore(path, container);
    std::variant<MeasuredScore, FileFailure> measured =
        failure ? std::variant<MeasuredScore, FileFailure>(*failure) : measureScore(*container);
    if (FileFailure* failed = std::get_if<FileFailure>(&measured)) {
      if (score.input == kStandardStreams) failed->file = std::string(kStandardStreams);
      reportFailure(errors, *failed);
      anyFailed = true;
      continue;
    }
    const std::string text =
        rangeLines(shownOnConsole(score.input), std::get<MeasuredScore>(measured), choices.request,
                   charset, choices.json);
    if (std::fwrite(text.data(), 1, text.size(), output) != text.size()) {
      reportFailure(errors,
                    FileFailure{"standard output", std::string(messages::kConsoleWriteFailed)});
      return 1;
    }
  }
  if (std::fflush(output) != 0) {
    reportFailure(errors,
                  FileFailure{"standard output", std::string(messages::kConsoleWriteFailed)});
    return 1;
  }
  return anyFailed ? 1 : 0;
}

}  // namespace

void appendUsage(ConsoleCharset charset, std::string& console) {
  for (const messages::ConsoleText* text :
       {&messages::kUsage1, &messages::kUsage2, &messages::kUsage3, &messages::kUsage4}) {
    console.append(inCharset(*text, charset));
  }
}

std::optional<std::int32_t> readTranspositionAmount(std::FILE* input, Console& console) {
  for (;;) {
    console.write(console.text(messages::kPrompt));
    console.flush();  // the prompt must show before the wait

    // (The C locale's white space: the program never sets another.)
    int c = std::getc(input);
    while (c != EOF && std::isspace(c)) c = std::getc(input);
    if (c == EOF) return std::nullopt;
    std::string number;
    if (c == '+' || c == '-') {
      number.push_back(static_cast<char>(c));
      c = std::getc(input);
    }
    if (c < '0' || c > '9') {
      // No number here: drop the rest of the line and ask again.
      while (c != EOF && c != '\n') c = std::getc(input);
      if (c == EOF) return std::nullopt;
      continue;
    }
    // Read as -key reads its value: beyond 32 bits it stays at the largest
    // of its sign, and never wraps into range (a dozen digits tell that).
    // Leading zeros count for nothing.
    for (; c >= '0' && c <= '9'; c = std::getc(input)) {
      const bool leadingZero = c == '0' && (number.empty() || number == "-" || number == "+");
      if (!leadingZero && number.size() < 13) number.push_back(static_cast<char>(c));
    }
    if (c != EOF) std::ungetc(c, input);  // what follows stays for the next read

    const std::int32_t key = convertKeyValue(number);
    if (key != 0 && key >= -kLargestPromptAmount && key <= kLargestPromptAmount) return key;
  }
}

int notavoMain(int argc, const char* const* argv, std::FILE* input, std::FILE* consoleStream,
               std::FILE* errors) {
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const CommandLine commandLine = scanArguments(arguments);
  const std::vector<std::string>& names = commandLine.inputNames;
  // With a score on standard input, standard output is its transposition:
  // the console goes to standard error.
  const bool readsInput =
      std::find(names.begin(), names.end(), std::string(kStandardStreams)) != names.end();
  // (-range writes nothing but its lines: they stay on standard output.)
  std::FILE* const standardOutput = consoleStream;
  if (readsInput) consoleStream = errors;
  StreamConsole console(consoleStream, consoleCharsetOf(consoleStream));
  if (arguments.empty() || asksForHelp(arguments)) {
    std::string text;
    appendUsage(console.charset(), text);
    if (!arguments.empty()) text += optionsHelp();
    console.write(text);
    if (auto reason = console.flush()) {
      reportFailure(errors, FileFailure{"standard output", *reason});
      return 1;
    }
    return 0;
  }
  // A request that cannot be carried out touches no file.
  std::variant<Choices, FileFailure> checked = choicesOf(commandLine);
  if (const Choices* choices = std::get_if<Choices>(&checked); choices && choices->list) {
    return listTheScores(*choices, names, consoleStream, errors);
  }
  if (const Choices* choices = std::get_if<Choices>(&checked); choices && choices->range) {
    return reportTheRanges(*choices, names, standardOutput, errors);
  }
  console.write(argumentLines(commandLine, console.charset()));
  if (const FileFailure* refused = std::get_if<FileFailure>(&checked)) {
    console.flush();
    reportFailure(errors, *refused);
    return 1;
  }
  Choices& choices = std::get<Choices>(checked);

  // Names that cannot be scores are reported before anything is asked.
  bool anyFailed = false;
  const ScoreList list = listScores(names, choices.outputFolder);
  if (list.outputFolderHoldsScores) {
    console.flush();
    reportFailure(errors, *list.outputFolderHoldsScores);
    return 1;
  }
  if (reportListing(list, names, errors)) anyFailed = true;
  if (std::count(names.begin(), names.end(), std::string(kStandardStreams)) > 1) {
    console.flush();
    reportFailure(errors, FileFailure{"-", std::string(messages::kStandardInputOnce)});
    return 1;
  }
  // A score from a closed standard input, or into a closed standard output,
  // would come from nothing or go nowhere.
  if (readsInput && (standardStreamWasClosed(0) || standardStreamWasClosed(1))) {
    console.flush();
    reportFailure(errors, FileFailure{"-", std::string(standardStreamWasClosed(0)
                                                           ? messages::kStandardInputClosed
                                                           : messages::kStandardOutputClosed)});
    return 1;
  }
  std::vector<ScoreJob> scores = list.jobs;
  RunRequest& request = choices.request;
  if (!scores.empty() && needsAmount(request)) {
    if (readsInput) {
      console.flush();
      reportFailure(errors, FileFailure{"-", std::string(messages::kStandardInputHoldsTheScore)});
      return 1;
    }
    console.flush();
    const std::optional<std::int32_t> key = readTranspositionAmount(input, console);
    if (!key) {
      reportFailure(errors, FileFailure{"standard input", std::string(messages::kNoAmountGiven)});
      scores.clear();
      anyFailed = true;
    }
    request.how.key = key.value_or(0);
  }
  if (auto reason = console.flush()) {
    reportFailure(errors, FileFailure{"standard output", *reason});
    return 1;
  }
  // The folders made for outputs are marked, so that later runs over a
  // library that holds them pass them over.
  if (choices.outputFolder && !scores.empty()) {
    makeMarkedOutputFolders(*choices.outputFolder, list.outputTrees);
  }
  if (!runScores(scores, list.outputsPassedOver, list.refused.size(), request, choices.options,
                 consoleStream, errors, console.charset())) {
    anyFailed = true;
  }
  return anyFailed ? 1 : 0;
}

}  // namespace notavo
