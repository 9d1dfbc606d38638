#include "driver/run.h"

#include "driver/compressed_score.h"
#include "driver/score_name.h"
#include "driver/score_reader.h"
#include "driver/score_writer.h"
#include "messages.h"
#include "transpose/output_buffer.h"
#include "transpose/range_report.h"
#include "transpose/score_scanner.h"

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

ScoreTransposition transpositionOf(const TranspositionRequest& request,
                                   const KeySignature& firstKey) {
  if (!request.full) return ScoreTransposition{request.key, std::nullopt};
  if (!request.tonic) {
    return ScoreTransposition{request.key, FullTransposition{std::nullopt}};
  }
  const SpelledInterval interval =
      intervalBetweenTonics(tonicOfKey(firstKey.fifths, firstKey.mode), *request.tonic);
  return ScoreTransposition{interval.semitones, FullTransposition{interval}};
}

std::optional<std::string> readFirstKey(ScoreReader& reader, KeySignature& key) {
  // A score that cannot be read again (a pipe) is kept as far as its first
  // key, to be given again: a few kilobytes nearly always.
  const bool keep = !reader.canReadAgain();
  std::string kept;
  FirstKeyFinder finder;
  std::span<char> piece;
  ScoreReader::Result result;
  while ((result = reader.next(piece)) == ScoreReader::Result::kPiece) {
    const std::string_view bytes(piece.data(), piece.size());
    if (keep) {
      if (kept.size() + bytes.size() > kLongestKeptForKey) {
        return std::string(messages::kKeyTooFarInPipe);
      }
      kept.append(bytes);
    }
    if (finder.feed(bytes)) break;
  }
  if (result == ScoreReader::Result::kError) return reader.error();
  key = finder.key();
  if (keep) {
    reader.replay(std::move(kept));
    return std::nullopt;
  }
  return reader.restart();
}

std::optional<RunFailure> transposeText(ScoreReader& reader, const ScoreTransposition& how,
                                        Console& console, const std::string& shownName,
                                        const TextWriter& write) {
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
      console.write(trace.view());
      trace.clear();
    }
  }
  if (result == ScoreReader::Result::kError) return RunFailure{shownName, reader.error()};
  if (scanned) scanned = scanner.finish(out, trace);
  if (!scanned) {
    console.write(trace.view());  // the trace up to the note that failed
    const ScanFailure& failure = *scanner.failure();
    const std::optional<std::uint64_t> line =
        failure.line ? failure.line : reader.lineOf(failure.offset);
    return RunFailure{line ? shownName + ":" + std::to_string(*line) : shownName, failure.reason};
  }
  printRangeReport(scanner.range().lowest, scanner.range().highest, trace);
  console.write(trace.view());
  return write(out.view());
}

std::optional<RunFailure> runTransposition(const std::string& inputName,
                                           const TranspositionRequest& request, Console& console) {
  const ScoreName name = splitScoreName(inputName).value_or(ScoreName{inputName, ""});
  console.write(nameLine(console.text(messages::kInputNameLabel), shownOnConsole(inputName)) +
                nameLine(messages::kBaseNameLabel, shownOnConsole(name.base)));
  const auto showOutputName = [&](const std::string& outputName) {
    console.write(nameLine(console.text(messages::kOutputNameLabel), shownOnConsole(outputName)));
  };
  // The output's name carries the amount, which a new tonic finds in the
  // score: that name shows once the score has been opened and its key read.
  if (!request.tonic) showOutputName(outputNameOf(name, request.key));
  ScoreReader reader;
  if (auto reason = reader.open(inputName)) return RunFailure{inputName, *reason};
  KeySignature firstKey;
  if (request.tonic) {
    const std::optional<std::string> reason = reader.isZipArchive()
                                                  ? readFirstKeyCompressed(inputName, firstKey)
                                                  : readFirstKey(reader, firstKey);
    if (reason) return RunFailure{inputName, *reason};
  }
  const ScoreTransposition how = transpositionOf(request, firstKey);
  const std::string outputName = outputNameOf(name, how.key);
  if (request.tonic) showOutputName(outputName);

  // A compressed score is told by what it holds, whatever its name.
  if (reader.isZipArchive()) {
    const std::optional<unsigned> permissions = reader.permissions();
    reader.close();
    return transposeCompressed(inputName, outputName, how, permissions, console);
  }
  ScoreWriter writer;
  if (auto failure = writer.create(outputName, reader.encoding(), reader.byteOrderMark(),
                                   reader.permissions())) {
    return RunFailure{failure->file, failure->reason};
  }
  if (auto failure = transposeText(reader, how, console, inputName,
                                   [&](std::string_view bytes) -> std::optional<RunFailure> {
                                     if (auto reason = writer.write(bytes)) {
                                       return RunFailure{outputName, *reason};
                                     }
                                     return std::nullopt;
                                   })) {
    return failure;
  }
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) return RunFailure{"standard output", *reason};
  if (auto reason = writer.commit()) return RunFailure{outputName, *reason};
  return std::nullopt;
}

}  // namespace notavo
