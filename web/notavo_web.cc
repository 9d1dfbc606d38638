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
#include "io/open_score.h"
#include "music/instruments.h"
#include "transpose/plan.h"

namespace {

// The text `text` as a JSON string.
std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

struct ClosedFile {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

extern "C" {

// Runs notavo with `arguments` (one to a line, as typed after "notavo"), its
// console written to /console.txt and its failures to /errors.txt; gives its
// exit status. Standard input is empty: the amount must be an argument.
EMSCRIPTEN_KEEPALIVE int notavo_run(const char* arguments) {
  std::vector<std::string> words{"notavo"};
  std::string word;
  for (const char* c = arguments; *c != '\0'; ++c) {
    if (*c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  // Emscripten's file system starts with a mask that takes every
  // permission away: the outputs are to be read.
  ::umask(022);
  const std::unique_ptr<std::FILE, ClosedFile> console(std::fopen("/console.txt", "wb"));
  const std::unique_ptr<std::FILE, ClosedFile> errors(std::fopen("/errors.txt", "wb"));
  const std::unique_ptr<std::FILE, ClosedFile> input(std::fopen("/dev/null", "rb"));
  if (!console || !errors || !input) return 2;
  return notavo::notavoMain(static_cast<int>(argv.size()), argv.data(), input.get(), console.get(),
                            errors.get());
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
    json = "{\"failure\": " + jsonString(failure->reason) + "}";
  } else {
    json = "[";
    for (const notavo::ListedPart& part : parts) {
      if (json.size() > 1) json += ", ";
      json += "{\"id\": " + jsonString(part.id) + ", \"name\": " + jsonString(part.name) +
              ", \"abbreviation\": " + jsonString(part.abbreviation) + "}";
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
    json += "{\"id\": " + jsonString(instrument.id) + ", \"name\": " +
            jsonString(instrument.name) + ", \"voice\": " +
            (instrument.voice ? "true" : "false") + "}";
  }
  json += "]";
  const std::unique_ptr<std::FILE, ClosedFile> out(std::fopen("/instruments.json", "wb"));
  if (!out) return 1;
  return std::fwrite(json.data(), 1, json.size(), out.get()) == json.size() ? 0 : 1;
}

}  // extern "C"
