#include "cli/many_scores.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "cli/console_blocks.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "cli/run.h"
#include "cli/score_name.h"
#include "io/file_system.h"
#include "io/score_folders.h"
#include "io/standard_streams.h"
#include "transpose/run.h"

namespace notavo {

namespace {

std::uint64_t sizeOf(const std::string& path) {
  return path == kStandardStreams ? 0 : fileSizeOf(path);
}

// The outputs claimed by the scores of a run, so that no two write one file.
class OutputClaims {
 public:
  bool claim(const std::string& output) {
    const std::string name = std::filesystem::path(std::u8string(output.begin(), output.end()))
                                 .lexically_normal()
                                 .generic_string();
    const std::lock_guard lock(mutex_);
    return claimed_.insert(name).second;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> claimed_;
};

// `failure` named by "-" where it names the file that held standard input.
FileFailure namedAsStandardInput(FileFailure failure, const std::string& file) {
  if (failure.file.starts_with(file)) failure.file = "-" + failure.file.substr(file.size());
  return failure;
}

// Transposes the score on standard input to standard output.
RunOutcome runStandardStreams(const RunRequest& request, bool quiet, Console& console) {
  StandardStreams streams;
  if (auto failure = streams.keepInput()) {
    RunOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
  }
  ScoreRun run{streams.inputPath(),
               std::string(kStandardStreams),
               streams.folder(),
               quiet,
               {},
               [&](const std::string& output) {
                 streams.alsoRemove(output);
                 return true;
               }};
  std::string outputName;
  RunOutcome outcome = runTransposition(run, request, console, outputName);
  for (FileFailure& warning : outcome.warnings) {
    warning = namedAsStandardInput(warning, streams.inputPath());
  }
  if (outcome.failure) {
    outcome.failure = namedAsStandardInput(*outcome.failure, streams.inputPath());
  } else {
    // A score already as asked goes out as it came in.
    outcome.failure = streams.giveOutput(outcome.asItIs ? streams.inputPath() : outputName);
  }
  return outcome;
}

// True when `folder` is `top` or lies below it.
bool isAtOrBelow(const std::string& folder, const std::string& top) {
  if (!folder.starts_with(top)) return false;
  return folder.size() == top.size() || folder[top.size()] == '/' || folder[top.size()] == '\\';
}

// The first folder of the path `folder` that is not there: the one whose
// making fails when `folder` cannot be made.
std::string firstMissing(std::string folder) {
  for (;;) {
    const std::size_t slash = lastSeparatorIn(folder);
    if (slash == std::string::npos || slash == 0) return folder;
    std::string parent = folder.substr(0, slash);
    if (fileExists(parent)) return folder;
    folder = std::move(parent);
  }
}

// Makes the output folders of `scores` before any is run. A folder that
// cannot be made is reported once, on `errors`, with the scores it costs
// counted (those whose outputs go into it or below it, where nothing is
// tried again); those scores are marked in the result, not to be run.
std::vector<bool> makeOutputFolders(const std::vector<ScoreJob>& scores, std::FILE* errors) {
  std::vector<bool> cannotRun(scores.size(), false);
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const std::string& folder = scores[i].outputFolder;
    if (folder.empty() || cannotRun[i]) continue;
    const std::optional<std::string> reason = makeFolders(folder);
    if (!reason) continue;
    const std::string missing = firstMissing(folder);
    std::size_t cost = 0;
    for (std::size_t j = i; j < scores.size(); ++j) {
      if (!scores[j].outputFolder.empty() && isAtOrBelow(scores[j].outputFolder, missing)) {
        cannotRun[j] = true;
        ++cost;
      }
    }
    const std::string line =
        failureLine(FileFailure{missing, messages::cannotMakeOutputFolder(*reason, cost)});
    std::fwrite(line.data(), 1, line.size(), errors);
  }
  return cannotRun;
}

}  // namespace

std::string failureLine(const FileFailure& failure) {
  std::string line(messages::kProgramName);
  line += ": ";
  if (!failure.file.empty()) line += shownOnConsole(failure.file) + ": ";
  // A reason may name a part as the score writes it.
  line += shownOnConsole(failure.reason);
  line += '\n';
  return line;
}

bool runScores(const std::vector<ScoreJob>& scores, std::size_t passedOver,
               std::size_t otherFailures, const RunRequest& request, const RunOptions& options,
               std::FILE* console, std::FILE* errors, ConsoleCharset charset) {
  const auto start = std::chrono::steady_clock::now();
  // Every score's file, taken before anything is written, so that no output
  // replaces a score still to be read.
  std::vector<FileId> inputs;
  // Each score's size, looked up once: for the progress line and the summary.
  std::uint64_t bytes = 0;
  std::vector<std::uint64_t> sizes;
  sizes.reserve(scores.size());
  for (const ScoreJob& score : scores) {
    if (score.file) inputs.push_back(*score.file);
    sizes.push_back(score.size ? *score.size : sizeOf(score.input));
    bytes += sizes.back();
  }
  const std::vector<bool> cannotRun = makeOutputFolders(scores, errors);
  // A trace nobody can read is not made: with -q, or a console that throws
  // everything away.
  const bool quiet = options.quiet || discardsEverything(console);
  std::optional<ProgressLine> progress;
  if (scores.size() > 1 && isTerminal(errors)) progress.emplace(errors, scores.size(), bytes);
  StreamConsole shown(console, charset);
  ConsoleBlocks blocks(shown, errors, scores.size(), progress ? &*progress : nullptr);
  OutputClaims claims;
  // A score without the parts asked for by name is passed over in a run
  // of several; the run fails only when every score lacks them.
  const bool passOverPartless = scores.size() > 1;
  std::atomic<std::size_t> next{0}, failed{0}, asItIs{0}, partless{0};
  std::atomic<bool> consoleFailureShown{false};

  const auto transpose = [&](std::size_t i) {
    const ScoreJob& score = scores[i];
    if (cannotRun[i]) {
      // Counted where its folder was reported.
      ++failed;
      blocks.end(i, sizes[i]);
      return;
    }
    BlockConsole scoreConsole(blocks, i, charset);
    RunOutcome outcome;
    // Memory running out ends the score like any other failure: everything
    // it made is cleaned up on the way here.
    try {
      if (score.input == kStandardStreams) {
        outcome = runStandardStreams(request, quiet, scoreConsole);
      } else {
        std::string outputName;
        const ScoreRun run{
            score.input,
            score.input,
            score.outputFolder,
            quiet,
            inputs,
            scores.size() > 1 ? std::function<bool(const std::string&)>(
                                    [&](const std::string& output) { return claims.claim(output); })
                              : nullptr};
        outcome = runTransposition(run, request, scoreConsole, outputName);
      }
    } catch (const std::bad_alloc&) {
      outcome.failure = FileFailure{score.input, std::string(messages::kOutOfMemory)};
    } catch (const std::exception& error) {
      outcome.failure = FileFailure{score.input, error.what()};
    }
    for (const FileFailure& warning : outcome.warnings) blocks.writeError(i, failureLine(warning));
    const std::optional<FileFailure>& failure = outcome.failure;
    if (outcome.asItIs && !failure) ++asItIs;
    if (failure && failure->partMissing && passOverPartless) {
      ++partless;
      blocks.writeError(i,
                        failureLine(FileFailure{failure->file, "passed over: " + failure->reason}));
    } else if (failure) {
      blocks.writeError(i, failureLine(*failure));
      if (failure->file == "standard output") consoleFailureShown = true;
      ++failed;
    }
    blocks.end(i, sizes[i]);
  };
  const auto work = [&] {
    for (std::size_t i = next++; i < scores.size(); i = next++) transpose(i);
    letGoOfWhatThisThreadKept();
  };
  const std::size_t jobs = std::min(
      options.jobs.value_or(std::max(1u, std::thread::hardware_concurrency())), scores.size());
  if (jobs <= 1) {
    work();
  } else {
    std::vector<std::thread> workers;
    for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
  }
  if (progress) progress->clear();

  const std::optional<std::string> consoleFailure = blocks.failure();
  if (consoleFailure && !consoleFailureShown) {
    const std::string line = failureLine(FileFailure{"standard output", *consoleFailure});
    std::fwrite(line.data(), 1, line.size(), errors);
  }
  const bool noScoreHasTheParts = passOverPartless && partless == scores.size();
  if (noScoreHasTheParts) {
    const std::string line =
        failureLine(FileFailure{"-part", std::string(messages::kNoScoreHasTheParts)});
    std::fwrite(line.data(), 1, line.size(), errors);
    ++otherFailures;
  }
  if (scores.size() > 1 || (!scores.empty() && otherFailures > 0)) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On standard error, beside the failures it counts: standard output
    // holds each score's console text and nothing else.
    // A score already as asked is counted skipped, as notavo's own outputs are.
    const std::string summary =
        messages::runSummary(scores.size(), scores.size() - failed - asItIs - partless, failed,
                             passedOver + asItIs + partless, otherFailures, bytes, seconds);
    std::fwrite(summary.data(), 1, summary.size(), errors);
  }
  return failed == 0 && !consoleFailure && !noScoreHasTheParts;
}

}  // namespace notavo
