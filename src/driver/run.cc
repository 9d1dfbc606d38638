#include "driver/run.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "driver/helper_thread.h"
#include "driver/parallel_rewriter.h"
#include "driver/score_file.h"
#include "messages.h"
#include "transpose/range_report.h"

namespace notavo {

namespace {

// Output and trace are handed on in pieces of about this size.
constexpr std::size_t kFlushSize = std::size_t{128} << 10;
// What the helper thread writes to.
constexpr std::size_t kOutputStream = 0;
constexpr std::size_t kConsoleStream = 1;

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

  // Output and console are written on the helper thread while the next
  // lines are transposed. The helper alone touches `writer` and `console`
  // until helper.finish(); the first failure to write the output stops the
  // run.
  std::optional<std::string> outputFailure;
  std::atomic<bool> outputFailed = false;
  HelperThread helper([&](std::size_t stream, std::string_view bytes) {
    if (stream == kConsoleStream) {
      console.write(bytes);
    } else if (!outputFailure) {
      outputFailure = writer.write(bytes);
      if (outputFailure) outputFailed = true;
    }
  });

  ParallelRewriter rewriter(key, helper);
  std::string out;
  std::string_view lines;
  ScoreReader::Result result = ScoreReader::Result::kLines;
  std::optional<RewriteFailure> rewriteFailure;
  while (!rewriteFailure && !outputFailed &&
         (result = reader.nextLines(lines)) == ScoreReader::Result::kLines) {
    rewriteFailure = rewriter.processLines(lines, out, trace);
    if (out.size() >= kFlushSize) helper.hand(kOutputStream, out);
    if (trace.size() >= kFlushSize) helper.hand(kConsoleStream, trace);
  }
  if (!rewriteFailure && !outputFailed && result != ScoreReader::Result::kError) {
    rewriteFailure = rewriter.finish();
  }
  if (rewriteFailure) {
    helper.hand(kConsoleStream, trace);  // the trace up to the note that failed
    helper.finish();
    return RunFailure{inputName + ":" + std::to_string(rewriteFailure->line),
                      rewriteFailure->reason};
  }
  if (result == ScoreReader::Result::kError) return RunFailure{inputName, reader.error()};

  if (!outputFailed) {
    printRangeReport(rewriter.lowestPitch(), rewriter.highestPitch(), trace);
    helper.hand(kConsoleStream, trace);
    helper.hand(kOutputStream, out);
  }
  helper.finish();
  if (outputFailure) return RunFailure{outputName, *outputFailure};
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) return RunFailure{"standard output", *reason};
  if (auto reason = writer.commit()) return RunFailure{outputName, *reason};
  return std::nullopt;
}

}  // namespace notavo
