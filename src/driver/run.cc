#include "driver/run.h"

#include <cerrno>
#include <cstring>

#include "driver/score_file.h"
#include "messages.h"
#include "transpose/range_report.h"
#include "transpose/score_scanner.h"

namespace notavo {

namespace {

// Output and trace are written in pieces of about this size: as large as a
// piece read, so that a write is one system call per piece.
constexpr std::size_t kFlushSize = std::size_t{128} << 10;

// The console, with the first failure kept: standard output may be a full
// disk or a closed pipe, and a run that cannot show its trace fails.
class Console {
 public:
  explicit Console(std::FILE* stream) : stream_(stream) {}

  void write(std::string_view text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
      noteFailure();
    }
  }
  std::optional<std::string> flush() {
    if (std::fflush(stream_) != 0) noteFailure();
    if (!failure_ && std::ferror(stream_)) failure_ = std::string(messages::kConsoleWriteFailed);
    return failure_;
  }

 private:
  void noteFailure() {
    if (!failure_) {
      failure_ = std::string(messages::kConsoleWriteFailed) + ": " + std::strerror(errno);
    }
  }
  std::FILE* stream_;
  std::optional<std::string> failure_;
};

std::string nameLine(std::string_view label, std::string_view name) {
  std::string line(label);
  line += name;
  line += '\n';
  return line;
}

}  // namespace

std::string baseNameOf(std::string_view inputName) {
  return std::string(inputName.substr(0, inputName.size() - messages::kScoreSuffix.size()));
}

std::string outputNameOf(std::string_view baseName, std::int64_t key) {
  std::string name(baseName);
  name += '(';
  name += std::to_string(key);
  name += ')';
  name += messages::kScoreSuffix;
  return name;
}

std::optional<RunFailure> runTransposition(const std::string& inputName, std::int64_t key,
                                           std::FILE* consoleStream) {
  Console console(consoleStream);
  const std::string baseName = baseNameOf(inputName);
  const std::string outputName = outputNameOf(baseName, key);
  std::string trace = nameLine(messages::kInputNameLabel, inputName) +
                      nameLine(messages::kBaseNameLabel, baseName) +
                      nameLine(messages::kOutputNameLabel, outputName);
  console.write(trace);
  trace.clear();

  ScoreReader reader;
  if (auto reason = reader.open(inputName)) return RunFailure{inputName, *reason};
  ScoreWriter writer;
  if (auto reason = writer.create(outputName, reader.encoding(), reader.byteOrderMark())) {
    return RunFailure{outputName, *reason};
  }

  // A score that cannot be read again has its lines counted as it goes, for
  // a failure to name its line.
  ScoreScanner scanner(key, !reader.canReadAgain());
  // Room for a piece and the lines a transposition adds to it.
  OutputBuffer out(2 * kFlushSize + (kFlushSize >> 2));
  OutputBuffer traceBuffer(2 * kFlushSize);
  std::span<char> piece;
  ScoreReader::Result result = ScoreReader::Result::kPiece;
  bool scanned = true;
  while (scanned && (result = reader.next(piece)) == ScoreReader::Result::kPiece) {
    scanned = scanner.feed(piece, out, traceBuffer);
    if (out.size() >= kFlushSize) {
      if (auto reason = writer.write(out.view())) return RunFailure{outputName, *reason};
      out.clear();
    }
    if (traceBuffer.size() >= kFlushSize) {
      console.write(traceBuffer.view());
      traceBuffer.clear();
    }
  }
  if (result == ScoreReader::Result::kError) return RunFailure{inputName, reader.error()};
  if (scanned) scanned = scanner.finish(out, traceBuffer);
  if (!scanned) {
    console.write(traceBuffer.view());  // the trace up to the note that failed
    const ScanFailure& failure = *scanner.failure();
    const std::optional<std::uint64_t> line =
        failure.line ? failure.line : reader.lineOf(failure.offset);
    return RunFailure{line ? inputName + ":" + std::to_string(*line) : inputName, failure.reason};
  }

  printRangeReport(scanner.range().lowest, scanner.range().highest, traceBuffer);
  console.write(traceBuffer.view());
  if (auto reason = writer.write(out.view())) return RunFailure{outputName, *reason};
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) return RunFailure{"standard output", *reason};
  if (auto reason = writer.commit()) return RunFailure{outputName, *reason};
  return std::nullopt;
}

}  // namespace notavo
