/*
 * Carries one score from its input name to a committed output file. The score is opened and
 * planned first, because the plan holds the mark that completes the output's name. That name is
 * then checked against the run's inputs and claimed before the plan is run into a writer. The
 * writer commits last, so each earlier return leaves the output uncommitted.
 */
#include "cli/run.h"

#include <algorithm>
#include <variant>

#include "cli/measure_report.h"
#include "cli/messages.h"
#include "cli/score_name.h"
#include "io/open_score.h"
#include "transpose/plan.h"

namespace notavo {

namespace {

std::string nameLine(std::string_view label, std::string_view name) {
  std::string line(label);
  line += name;
  line += '\n';
  return line;
}

RunOutcome failed(FileFailure failure) {
  RunOutcome outcome;
  outcome.failure = std::move(failure);
  return outcome;
}

}  // namespace

RunOutcome runTransposition(const ScoreRun& score, const RunRequest& request, Console& console,
                            std::string& outputName) {
  const std::string& inputName = score.input;
  // A name without a score extension is kept whole as the base, with an empty extension, instead
  // of being refused here.
  const ScoreName name = splitScoreName(inputName).value_or(ScoreName{inputName, ""});
  const ScoreName shown = splitScoreName(score.shown).value_or(ScoreName{score.shown, ""});
  const bool toStandardOutput = score.shown != inputName;
  console.write(nameLine(console.text(messages::kInputNameLabel), shownOnConsole(score.shown)) +
                nameLine(messages::kBaseNameLabel, shownOnConsole(shown.base)));
  const auto showOutputName = [&](const std::string& output) {
    console.write(nameLine(console.text(messages::kOutputNameLabel),
                           shownOnConsole(toStandardOutput ? score.shown : output)));
  };
  // The output goes beside the input, or into the output folder.
  const auto outputFor = [&](const std::string& mark) {
    ScoreName output = name;
    if (!score.outputFolder.empty()) {
      // Only the last part of the input's path is kept: "scores/song.xml" with folder "out" and
      // mark "3" becomes "out/song(3).xml".
      const std::size_t slash = lastSeparatorIn(name.base);
      output.base = score.outputFolder + "/" +
                    (slash == std::string::npos ? name.base : name.base.substr(slash + 1));
    }
    return outputNameOf(output, mark);
  };
  // The output's name carries the amount, which a new tonic finds in the
  // score: that name shows once the score's plan is made.
  const bool markKnown = !request.how.tonic && !request.fit;
  // Shown before the score is opened, so the console has the name even when opening or planning
  // fails.
  if (markKnown) showOutputName(outputFor(outputMarkOf(request, request.how.key)));
  std::unique_ptr<ScoreContainer> container;
  if (auto failure = openScore(inputName, container)) return failed(*failure);
  std::variant<ScorePlan, FileFailure> planned = planScore(*container, request, inputName);
  if (FileFailure* failure = std::get_if<FileFailure>(&planned)) return failed(*failure);
  // Refers into `planned`, which has to stay alive and unchanged until the function ends.
  const ScorePlan& plan = std::get<ScorePlan>(planned);
  if (plan.fit) {
    console.write(fitLine(*plan.fit, *request.fit, console.charset()));
    // A fitted amount of 0 ends the run with no output: `outputName` is not set, nothing is
    // claimed and no writer is made.
    if (plan.fit->amount == 0) {
      RunOutcome asItIs;
      asItIs.asItIs = true;
      return asItIs;
    }
  }
  // Set before the refusals below, so the caller has the name even when one of them returns.
  outputName = outputFor(plan.mark);
  if (!markKnown) showOutputName(outputName);
  // The same file, whatever the names: a link, a name written otherwise.
  if (const std::optional<FileId> output = fileIdOf(outputName);
      output &&
      std::find(score.runInputs.begin(), score.runInputs.end(), *output) != score.runInputs.end()) {
    return failed(FileFailure{inputName, messages::outputIsAnInput(shownName(outputName))});
  }
  // Comes after the input check, so a name refused there is not claimed. An empty function means
  // there is nothing to ask.
  if (score.claimOutput && !score.claimOutput(outputName)) {
    return failed(FileFailure{inputName, messages::outputOfAnother(shownName(outputName))});
  }
  ScoreWriter writer;
  RunOutcome outcome = runPlan(
      plan, *container, outputName, writer, [&](std::string_view trace) { console.write(trace); },
      score.quiet);
  // Returns without the range lines and without a commit.
  if (outcome.failure) return outcome;
  // Points into the plan, and is null unless the request rewrites for an instrument; the range is
  // reported only then, and only if some notes fall outside it.
  if (const ForInstrument* rewritten =
          plan.how.full && plan.how.full->instrument ? &*plan.how.full->instrument : nullptr;
      rewritten && !outcome.outOfRange.empty()) {
    console.write(outOfRangeLines(outcome.outOfRange, *rewritten->instrument,
                                  rewritten->parts.size() > 1, console.charset()));
  }
  // The output takes its place only once the console has shown everything.
  if (auto reason = console.flush()) {
    outcome.failure = FileFailure{"standard output", *reason};
  } else if (auto refused = writer.commit()) {
    outcome.failure = FileFailure{outputName, *refused};
  }
  return outcome;
}

}  // namespace notavo
