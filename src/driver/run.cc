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

std::string nameLine(std::string_view label, std::string_view name) {
  std::string line(label);
  line += name;
  line += '\n';
  return line;
}

}  // namespace

std::optional<RunFailure> transposeText(ScoreReader& reader, std::int64_t key, Console& console,
                                        const std::string& shownName, const TextWriter& write) {
  // A score that cannot be read again has its lines counted as it goes, for
  // a failure to name its line.
  ScoreScanner scanner(key, !reader.canReadAgain());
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

std::optional<RunFailure> runTransposition(const std::string& inputName, std::int64_t key,
                                           Console& console) {
  const ScoreName name = splitScoreName(inputName).value_or(ScoreName{inputName, ""});
  const std::string outputName = outputNameOf(name, key);
  console.write(nameLine(console.text(messages::kInputNameLabel), shownOnConsole(inputName)) +
                nameLine(messages::kBaseNameLabel, shownOnConsole(name.base)) +
                nameLine(console.text(messages::kOutputNameLabel), shownOnConsole(outputName)));

  ScoreReader reader;
  if (auto reason = reader.open(inputName)) return RunFailure{inputName, *reason};
  // A compressed score is told by what it holds, whatever its name.
  if (reader.isZipArchive()) {
    const std::optional<unsigned> permissions = reader.permissions();
    reader.close();
    return transposeCompressed(inputName, outputName, key, permissions, console);
  }
  ScoreWriter writer;
  if (auto failure = writer.create(outputName, reader.encoding(), reader.byteOrderMark(),
                                   reader.permissions())) {
    return RunFailure{failure->file, failure->reason};
  }
  if (auto failure = transposeText(reader, key, console, inputName,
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
