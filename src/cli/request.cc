/*
 * Turns parsed command line options into one checked request, and derives from it the mark that
 * goes into an output's name. The checks run option by option and the first one that fails is
 * returned, so a caller sees a single refusal and no half-made request. Two later questions read
 * the finished request: whether an amount is still missing, and what the mark is once the amount
 * is known.
 */
#include "cli/request.h"

#include "cli/messages.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Letter steps as typed: a whole number, sign allowed, within a hundred
// octaves (no note survives more).
std::optional<std::int64_t> stepsOf(std::string_view text) {
  const std::optional<std::int64_t> steps = parseWholeNumber(text);
  // A hundred octaves of seven letters make 700, which is still accepted either way; 0 would move
  // nothing and is refused.
  if (!steps || *steps == 0 || *steps > 700 || *steps < -700) return std::nullopt;
  return steps;
}

FileFailure refusal(std::string_view option, std::string_view reason) {
  return FileFailure{std::string(option), std::string(reason)};
}

// A part's name as it can stand in a file's name: letters, digits, '-', '_'
// and '.' as typed, anything else as '_'.
std::string markOfPart(std::string_view name) {
  // Works byte by byte, so a letter of two bytes in UTF-8 becomes "__". Commas and parentheses are
  // replaced too, which keeps them free to separate and enclose the mark.
  std::string mark;
  for (const char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    mark.push_back(kept ? c : '_');
  }
  return mark;
}

}  // namespace

std::variant<RunRequest, FileFailure> requestOf(const CommandLine& commandLine) {
  RunRequest request;
  TranspositionRequest& how = request.how;
  how.key = commandLine.key;
  how.full = commandLine.full;
  if (commandLine.tonic) {
    if (commandLine.tonic->empty()) return refusal("-to", messages::kToNeedsAName);
    if (commandLine.keyGiven) return refusal("-to", messages::kKeyAndTo);
    if (!(how.tonic = parseTonic(*commandLine.tonic))) {
      return refusal("-to", messages::kNotATonic);
    }
  }
  if (commandLine.interval) {
    if (commandLine.interval->empty()) return refusal("-by", messages::kByNeedsAName);
    if (commandLine.keyGiven || commandLine.tonic) {
      return refusal("-by", messages::kByAndKeyOrTo);
    }
    if (!(how.interval = parseIntervalName(*commandLine.interval))) {
      return refusal("-by", messages::kNotAnInterval);
    }
    how.key = how.interval->semitones;
    // The output is named by the interval as typed, without a plus sign.
    std::string_view name = *commandLine.interval;
    // "+M3" gives "M3". sourceOfOutputName() knows no mark with a plus sign, so keeping it would
    // hide the output from that check.
    if (name.starts_with('+')) name.remove_prefix(1);
    request.intervalName = name;
  }
  if (commandLine.diatonic) {
    // Letter steps stand alone among the ways to move a score, while concert or written pitch may
    // go with a key, a tonic or an interval.
    if (commandLine.keyGiven || commandLine.tonic || commandLine.interval || commandLine.concert ||
        commandLine.written) {
      return refusal("-diatonic", messages::kDiatonicAndOthers);
    }
    if (!(how.diatonic = stepsOf(*commandLine.diatonic))) {
      return refusal("-diatonic", messages::kDiatonicNeedsSteps);
    }
  }
  if (commandLine.concert && commandLine.written) {
    return refusal("-concert", messages::kConcertAndWritten);
  }
  if (commandLine.concert) how.change = PitchChange::kToConcert;
  if (commandLine.written) how.change = PitchChange::kToWritten;
  for (const std::string& part : commandLine.parts) {
    if (part.empty()) return refusal("-part", messages::kPartNeedsAName);
  }
  how.parts = commandLine.parts;
  return request;
}

bool needsAmount(const RunRequest& request) {
  const TranspositionRequest& how = request.how;
  // A key of 0 counts as no amount, but an interval counts by being there, even one of 0
  // semitones.
  return how.key == 0 && !how.tonic && !how.interval && !how.diatonic &&
         how.change == PitchChange::kNone;
}

std::string outputMarkOf(const RunRequest& request, std::int64_t amount) {
  const TranspositionRequest& how = request.how;
  std::string mark;
  if (how.change == PitchChange::kToConcert) mark = "concert";
  if (how.change == PitchChange::kToWritten) mark = "written";
  std::string move;
  if (how.diatonic) {
    move = "diatonic" + std::to_string(*how.diatonic);
  } else if (how.interval) {
    move = request.intervalName;
  } else if (amount != 0 || mark.empty()) {
    // An amount of 0 is left out after "concert" or "written", but written as "0" when the mark
    // would otherwise be empty.
    move = std::to_string(amount);
  }
  if (!move.empty()) mark += (mark.empty() ? "" : ",") + move;
  for (const std::string& part : how.parts) mark += "," + markOfPart(part);
  return mark;
}

}  // namespace notavo
