#include "driver/run.h"

#include <cerrno>
#include <cstring>

#include "driver/score_file.h"
#include "messages.h"
#include "transpose/pitch_block_rewriter.h"
#include "transpose/range_report.h"

namespace notavo {

namespace {

// Output and trace are handed on in pieces of about this size.
constexpr std::size_t kFlushSize = std::size_t{64} << 10;

// The console, with the first failure kept: standard output may be a full
// disk or a closed pipe, and a run that cannot show its trace fails.
class Console {
 public:
  explicit Console(std::FILE* stream) : stream_(stream) {}

  void write(std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
      noteFailure();
    }
    text.clear();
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

  ScoreReader reader;
  if (auto reason = reader.open(inputName)) return RunFailure{inputName, *reason};
  ScoreWriter writer;
  if (auto reason = writer.create(outputName, reader.encoding(), reader.byteOrderMark())) {
    return RunFailure{outputName, *reason};
  }

  PitchBlockRewriter rewriter(key);
  std::string out;
  std::string_view lines;
  ScoreReader::Result result = ScoreReader::Result::kLines;
  std::optional<RewriteFailure> rewriteFailure;
  while (!rewriteFailure && (result = reader.nextLines(lines)) == ScoreReader::Result::kLines) {
    rewriteFailure = rewriter.processLines(lines, out, trace);
    if (out.size() >= kFlushSize) {
      if (auto reason = writer.write(out)) return RunFailure{outputName, *reason};
      out.clear();
    }
    if (trace.size() >= kFlushSize) console.write(trace);
  }
  if (!rewriteFailure) rewriteFailure = rewriter.finish();
  if (rewriteFailure) {
    console.write(trace);  // the trace up to the note that failed
    return RunFailure{inputName + ":" + std::to_string(rewriteFailure->line),
                      rewriteFailure->reason};
  }
  if (result == ScoreReader::Result::kError) return RunFailure{inputName, reader.error()};

  printRangeReport(rewriter.lowestPitch(), rewriter.highestPitch(), trace);
  console.write(trace);
  if (auto reason = writer.write(out)) return RunFailure{outputName, *reason};
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) return RunFailure{"standard output", *reason};
  if (auto reason = writer.commit()) return RunFailure{outputName, *reason};
  return std::nullopt;
}

}  // namespace notavo
