#include "cli/run.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/score_name.h"
#include "io/score_folders.h"
#include "musicxml/messages.h"
#include "musicxml/score_keys.h"
#include "musicxml/score_scanner.h"
#include "musicxml/trace.h"
#include "stream/output_buffer.h"

namespace notavo {

namespace {

// Output and trace are written in pieces of about this size: as large as a
// piece read, so that a write is one system call per piece.
constexpr std::size_t kFlushSize = std::size_t{128} << 10;
// Room for a piece read, or decoded from UTF-16 (three bytes for two).
constexpr std::size_t kRoomSize = std::size_t{256} << 10;
// How much of a score from a pipe is kept while its first key is looked for.
constexpr std::size_t kLongestKeptForKey = std::size_t{16} << 20;

std::string nameLine(std::string_view label, std::string_view name) {
  std::string line(label);
  line += name;
  line += '\n';
  return line;
}

}  // namespace

std::optional<FileFailure> transposeText(ScoreReader& reader, const ScoreTransposition& how,
                                         Console& console, const std::string& shownName,
                                         const TextSink& write, std::vector<FileFailure>& warnings,
                                         bool quiet) {
  // A score that cannot be read again has its lines counted as it goes, for
  // a failure to name its line.
  ScoreScanner scanner(how, !reader.canReadAgain());
  // Room for a piece and the lines a transposition adds to it.
  OutputBuffer out(2 * kFlushSize + (kFlushSize >> 2));
  OutputBuffer trace(2 * kFlushSize);
  ScoreReader::Result result = ScoreReader::Result::kPiece;
  bool scanned = true;
  std::size_t filled = 0;
  // Each piece is read right behind what the scanner holds back.
  while (scanned && (result = reader.readInto(scanner.room(kRoomSize), filled)) ==
                        ScoreReader::Result::kPiece) {
    scanned = scanner.feed(filled, out, trace);
    if (out.size() >= kFlushSize) {
      if (auto failure = write(out.view())) return failure;
      out.clear();
    }
    if (trace.size() >= kFlushSize) {
      if (!quiet) console.write(trace.view());
      trace.clear();
    }
  }
  if (result == ScoreReader::Result::kError) return FileFailure{shownName, reader.error()};
  if (scanned) scanned = scanner.finish(out, trace);
  // Named with its line, which a score read from a file is read again for.
  const auto placed = [&](const ScanFailure& failure) {
    const std::optional<std::uint64_t> line =
        failure.line ? failure.line : reader.lineOf(failure.offset);
    return FileFailure{line ? shownName + ":" + std::to_string(*line) : shownName, failure.reason};
  };
  if (quiet) trace.clear();
  if (!scanned) {
    console.write(trace.view());  // the trace up to the note that failed
    return placed(*scanner.failure());
  }
  if (scanner.nothingTurned()) {
    console.write(trace.view());
    return FileFailure{shownName, std::string(how.full->change == PitchChange::kToConcert
                                                  ? messages::kNothingToConcert
                                                  : messages::kNothingToWritten)};
  }
  for (const ScanFailure& warning : scanner.warnings()) warnings.push_back(placed(warning));
  printRangeReport(scanner.range().lowest, scanner.range().highest, trace);
  console.write(trace.view());
  return write(out.view());
}

std::optional<FileFailure> runTransposition(const ScoreRun& score, const RunRequest& run,
                                            Console& console, std::vector<FileFailure>& warnings,
                                            std::string& outputName) {
  const TranspositionRequest& request = run.how;
  const std::string& inputName = score.input;
  const ScoreName name = splitScoreName(inputName).value_or(ScoreName{inputName, ""});
  const ScoreName shown = splitScoreName(score.shown).value_or(ScoreName{score.shown, ""});
  const bool toStandardOutput = score.shown != inputName;
  console.write(nameLine(console.text(messages::kInputNameLabel), shownOnConsole(score.shown)) +
                nameLine(messages::kBaseNameLabel, shownOnConsole(shown.base)));
  const auto showOutputName = [&](const std::string& output) {
    console.write(nameLine(console.text(messages::kOutputNameLabel),
                           shownOnConsole(toStandardOutput ? score.shown : output)));
  };
  // The output's name carries the amount, which a new tonic finds in the
  // score: that name shows once the score has been opened and its key read.
  // It goes beside the input, or into the output folder.
  const auto outputFor = [&](std::int64_t key) {
    ScoreName output = name;
    if (!score.outputFolder.empty()) {
      const std::size_t slash = lastSeparatorIn(name.base);
      output.base = score.outputFolder + "/" +
                    (slash == std::string::npos ? name.base : name.base.substr(slash + 1));
    }
    return outputNameOf(output, outputMarkOf(run, key));
  };
  if (!request.tonic) showOutputName(outputFor(request.key));
  std::unique_ptr<ScoreContainer> container;
  if (auto failure = openScore(inputName, container)) return failure;
  // A musician's transposition reads ahead for the parts' first keys, and
  // a choice of parts for the names of the parts.
  ScoreKeys keys;
  if (request.full || !request.parts.empty()) {
    if (auto failure = container->look([&](ScoreReader& text) {
          ScoreKeysFinder finder(
              [&](const ScoreKeys& found) { return keysSuffice(request, found); });
          auto reason = text.lookAhead([&](std::string_view piece) { return finder.feed(piece); },
                                       kLongestKeptForKey, messages::kKeyTooFarInPipe);
          keys = finder.keys();
          return reason;
        })) {
      return failure;
    }
  }
  if (!request.parts.empty()) {
    std::vector<std::string> unmatched;
    partsNamed(request.parts, keys.listed, unmatched);
    if (!unmatched.empty()) {
      return FileFailure{inputName, messages::noPartNamed(unmatched.front(), keys.listed)};
    }
  }
  const ScoreTransposition how = transpositionOf(request, keys);
  outputName = outputFor(how.key);
  if (request.tonic) showOutputName(outputName);
  // The same file, whatever the names: a link, a name written otherwise.
  if (const std::optional<FileId> output = fileIdOf(outputName);
      output &&
      std::find(score.runInputs.begin(), score.runInputs.end(), *output) != score.runInputs.end()) {
    return FileFailure{inputName, messages::outputIsAnInput(shownName(outputName))};
  }
  if (score.claimOutput && !score.claimOutput(outputName)) {
    return FileFailure{inputName, messages::outputOfAnother(shownName(outputName))};
  }
  if (!score.outputFolder.empty()) {
    if (auto reason = makeFolders(score.outputFolder)) {
      return FileFailure{score.outputFolder, *reason};
    }
  }

  ScoreWriter writer;
  if (auto failure = container->rewrite(
          outputName, writer,
          [&](ScoreReader& text, const std::string& shownName, const TextSink& write) {
            return transposeText(text, how, console, shownName, write, warnings, score.quiet);
          })) {
    return failure;
  }
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) return FileFailure{"standard output", *reason};
  if (auto reason = writer.commit()) return FileFailure{outputName, *reason};
  return std::nullopt;
}

}  // namespace notavo
