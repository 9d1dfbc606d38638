// The transposition for the page: the command line's own run, called with
// the score in the module's file system and the console and failures
// written to files there, which the page reads; and a score's parts, as
// the run's own plan reads them.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cli/driver.h"
#include "cli/json_text.h"
#include "cli/options.h"
#include "io/open_score.h"
#include "io/score_writer.h"
#include "music/instruments.h"
#include "music/pitch_range.h"
#include "music/spelled_interval.h"
#include "transpose/plan.h"

namespace {

struct ClosedFile {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};

// Appends each line of `text` to `words` (a last line without its line
// break too).
void appendLines(const char* text, std::vector<std::string>& words) {
  std::string word;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  if (!word.empty()) words.push_back(word);
}

}  // namespace

extern "C" {

// Runs notavo with `arguments` (one to a line, as typed after "notavo"), its
// console written to /console.txt and its failures to /errors.txt; gives its
// exit status. Standard input is empty: the amount must be an argument.
EMSCRIPTEN_KEEPALIVE int notavo_run(const char* arguments) {
  std::vector<std::string> words{"notavo"};
  appendLines(arguments, words);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  // Emscripten's file system starts with a mask that takes every
  // permission away: the outputs are to be read.
  ::umask(022);
  // Its files are arrays that grow by copying: each output is written once.
  notavo::holdWholeOutputs(true);
  const std::unique_ptr<std::FILE, ClosedFile> console(std::fopen("/console.txt", "wb"));
  const std::unique_ptr<std::FILE, ClosedFile> errors(std::fopen("/errors.txt", "wb"));
  const std::unique_ptr<std::FILE, ClosedFile> input(std::fopen("/dev/null", "rb"));
  if (!console || !errors || !input) return 2;
  return notavo::notavoMain(static_cast<int>(argv.size()), argv.data(), input.get(), console.get(),
                            errors.get());
}

// Writes what notavo would do with `arguments` (one to a line: the options,
// then one score) to /plan.json, without writing anything else:
// {"amount": semitones, "mark": the output name's mark}, or {"failure": …}
// when the options or the score are refused. Gives 0, or 1 on a failure.
EMSCRIPTEN_KEEPALIVE int notavo_plan(const char* arguments) {
  std::vector<std::string> words;
  appendLines(arguments, words);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const notavo::CommandLine commandLine = notavo::scanArguments(argv);
  std::string json;
  auto choices = notavo::choicesOf(commandLine);
  if (auto* refused = std::get_if<notavo::FileFailure>(&choices)) {
    json = "{\"failure\": " + notavo::jsonString(refused->reason) + "}";
  } else if (commandLine.inputNames.size() != 1) {
    json = "{\"failure\": \"one score is planned at a time\"}";
  } else {
    const std::string& name = commandLine.inputNames.front();
    std::unique_ptr<notavo::ScoreContainer> score;
    std::optional<notavo::FileFailure> failure = notavo::openScore(name, score);
    if (!failure) {
      auto plan = notavo::planScore(*score, std::get<notavo::Choices>(choices).request, name);
      if (auto* unplanned = std::get_if<notavo::FileFailure>(&plan)) {
        failure = *unplanned;
      } else {
        const notavo::ScorePlan& planned = std::get<notavo::ScorePlan>(plan);
        json = "{\"amount\": " + std::to_string(planned.how.key) +
               ", \"mark\": " + notavo::jsonString(planned.mark);
        const auto& full = planned.how.full;
        if (full && !full->firstKeys.empty() && !full->diatonic) {
          // The concert key before and after, as the run spells them.
          const notavo::PartKey& first = full->firstKeys.front();
          const notavo::SignTexts signs{"\u266f", "\u266d"};
          const std::int64_t after =
              notavo::moveKey(first.sounding, full->interval, full->keptFifths,
                              full->keepSeven ? notavo::Sevens::kBothStay : notavo::Sevens::kTwin)
                  .fifths;
          json += ", \"from\": " +
                  notavo::jsonString(notavo::keyName(first.sounding, first.mode, signs)) +
                  ", \"to\": " + notavo::jsonString(notavo::keyName(after, first.mode, signs));
        }
        json += "}";
      }
    }
    if (failure) json = "{\"failure\": " + notavo::jsonString(failure->reason) + "}";
  }
  const std::unique_ptr<std::FILE, ClosedFile> out(std::fopen("/plan.json", "wb"));
  if (!out) return 1;
  const bool written = std::fwrite(json.data(), 1, json.size(), out.get()) == json.size();
  return written && json.find("\"failure\"") == std::string::npos ? 0 : 1;
}

// Writes the parts the score `path` lists to /parts.json, as
// [{"id": …, "name": …, "abbreviation": …}, …]; gives 0, or 1 when the score
// cannot be read (the reason then in /parts.json as {"failure": …}).
EMSCRIPTEN_KEEPALIVE int notavo_parts(const char* path) {
  std::unique_ptr<notavo::ScoreContainer> score;
  std::optional<notavo::FileFailure> failure = notavo::openScore(path, score);
  std::vector<notavo::ListedPart> parts;
  if (!failure) {
    auto listed = notavo::listParts(*score);
    if (auto* refused = std::get_if<notavo::FileFailure>(&listed)) {
      failure = *refused;
    } else {
      parts = std::get<std::vector<notavo::ListedPart>>(std::move(listed));
    }
  }
  std::string json;
  if (failure) {
    json = "{\"failure\": " + notavo::jsonString(failure->reason) + "}";
  } else {
    json = "[";
    for (const notavo::ListedPart& part : parts) {
      if (json.size() > 1) json += ", ";
      json += "{\"id\": " + notavo::jsonString(part.id) +
              ", \"name\": " + notavo::jsonString(part.name) +
              ", \"abbreviation\": " + notavo::jsonString(part.abbreviation) + "}";
    }
    json += "]";
  }
  const std::unique_ptr<std::FILE, ClosedFile> out(std::fopen("/parts.json", "wb"));
  if (!out) return 1;
  std::fwrite(json.data(), 1, json.size(), out.get());
  return failure ? 1 : 0;
}

// Writes the voices and instruments -fit and -for take to /instruments.json,
// as [{"id": …, "name": …, "voice": true|false}, …]; gives 0, or 1 when the
// file cannot be written.
EMSCRIPTEN_KEEPALIVE int notavo_instruments() {
  std::string json = "[";
  for (const notavo::Instrument& instrument : notavo::instruments()) {
    if (json.size() > 1) json += ", ";
    json += "{\"id\": " + notavo::jsonString(instrument.id) +
            ", \"name\": " + notavo::jsonString(instrument.name) +
            ", \"voice\": " + (instrument.voice ? "true" : "false") + "}";
  }
  json += "]";
  const std::unique_ptr<std::FILE, ClosedFile> out(std::fopen("/instruments.json", "wb"));
  if (!out) return 1;
  return std::fwrite(json.data(), 1, json.size(), out.get()) == json.size() ? 0 : 1;
}

}  // extern "C"
