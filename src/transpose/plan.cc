#include "transpose/plan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "musicxml/score_keys.h"
#include "transpose/messages.h"

namespace notavo {

namespace {

// How much of a score from a pipe is kept while it is read ahead.
constexpr std::size_t kLongestKeptAhead = std::size_t{16} << 20;

// What is read ahead for one request: the keys as they are found, and the
// parts asked for, by id, once the part list has ended.
class LookAhead {
 public:
  explicit LookAhead(const TranspositionRequest& request)
      : request_(request), finder_([this](const ScoreKeys& found) { return enough(found); }) {}

  // True when the request needs nothing of the score's text.
  bool needless() const { return !request_.full && request_.parts.empty(); }
  bool feed(std::string_view piece) { return finder_.feed(piece); }

  // The plan from what was found, or the reason it cannot be made.
  std::variant<ScorePlan, std::string> plan(const RunRequest& request) {
    return planFromKeys(finder_.keys(), request);
  }
  const ScoreKeys& keys() const { return finder_.keys(); }

 private:
  bool enough(const ScoreKeys& found) {
    if (!request_.parts.empty()) {
      // The parts asked for are known once the whole list has been read.
      if (!found.listEnded) return false;
      if (!ids_) resolve(found);
    }
    return keysSuffice(request_, ids_ ? keysOfParts(found, *ids_) : found);
  }
  void resolve(const ScoreKeys& found) {
    std::vector<std::string> unmatched;
    ids_ = partsNamed(request_.parts, found.listed, unmatched);
  }

  const TranspositionRequest& request_;
  ScoreKeysFinder finder_;
  std::optional<std::vector<std::string>> ids_;
};

// How much of a score from a pipe -fit keeps while it measures it.
constexpr std::size_t kLongestMeasured = std::size_t{256} << 20;

// The concert key of a score's first keys: the first part's that has one,
// at sounding pitch (C major without one).
std::pair<std::int64_t, std::string> concertKeyOf(const ScoreKeys& keys) {
  if (keys.parts.empty()) return {0, ""};
  return {keys.parts.front().sounding, keys.parts.front().mode};
}

// True when a part asked for by name is not among `listed`.
bool lacksAPart(const TranspositionRequest& how, const std::vector<ListedPart>& listed) {
  std::vector<std::string> unmatched;
  partsNamed(how.parts, listed, unmatched);
  return !unmatched.empty();
}

// The failure for `name` of a plan refused for `reason`, marked when the
// score lacks a part asked for.
FileFailure refusedPlan(const std::string& name, std::string reason,
                        const TranspositionRequest& how, const std::vector<ListedPart>& listed) {
  FileFailure failure{name, std::move(reason)};
  failure.partMissing = lacksAPart(how, listed);
  return failure;
}

}  // namespace

std::variant<ScorePlan, std::string> planFromKeys(const ScoreKeys& found,
                                                  const RunRequest& request) {
  const TranspositionRequest& how = request.how;
  std::optional<std::vector<std::string>> ids;
  if (!how.parts.empty()) {
    std::vector<std::string> unmatched;
    ids = partsNamed(how.parts, found.listed, unmatched);
    if (!unmatched.empty()) return messages::noPartNamed(unmatched.front(), found.listed);
  }
  std::vector<std::string> forParts;
  if (how.instrument) {
    // The parts named, or the one part of a score of one.
    if (ids) {
      forParts = *ids;
    } else if (found.listed.size() == 1) {
      forParts = {found.listed.front().id};
    } else {
      return messages::whichPartFor(found.listed);
    }
    // Fitted first, the whole score moves; else only the parts rewritten.
    if (!request.fit) ids = forParts;
  }
  ScorePlan plan;
  plan.how = ids ? transpositionOf(how, keysOfParts(found, *ids), ids, forParts)
                 : transpositionOf(how, found, std::nullopt, forParts);
  plan.mark = outputMarkOf(request, plan.how.key);
  return plan;
}

std::variant<MeasuredScore, FileFailure> measureScore(ScoreContainer& score) {
  MeasuredScore measured;
  if (auto failure = score.look([&](ScoreReader& text) {
        PartNotesFinder notes;
        std::optional<std::string> reason =
            text.lookAhead([&](std::string_view piece) { return !notes.feed(piece); },
                           kLongestMeasured, messages::kTooLargeToMeasure);
        measured.notes = notes.notes();
        return reason;
      })) {
    return *failure;
  }
  // The keys as the look ahead finds them, from what was measured: each
  // part's first key, at sounding pitch by its <transpose> there.
  ScoreKeys& keys = measured.keys;
  keys.listed = measured.notes.listed;
  keys.listEnded = true;
  for (const PartNotes& part : measured.notes.parts) {
    if (!part.fifths) continue;
    keys.parts.push_back(
        PartKey{part.id, *part.fifths, part.mode, *part.fifths + part.transposeAtKey.fifths()});
  }
  return measured;
}

std::variant<FitChoice, std::string> chooseFit(const MeasuredScore& measured, const FitRequest& fit,
                                               const RunRequest& request) {
  const std::vector<PartNotes>& parts = measured.notes.parts;
  const PartNotes* melody = nullptr;
  if (fit.melody.empty()) {
    const auto found = std::find_if(parts.begin(), parts.end(), [](const PartNotes& part) {
      return part.sounding.has_value();
    });
    if (found == parts.end()) return std::string(messages::kNoMelody);
    melody = &*found;
  } else {
    std::vector<std::string> unmatched;
    const std::vector<std::string> ids = partsNamed({fit.melody}, measured.notes.listed, unmatched);
    if (ids.empty()) return messages::noPartNamed(fit.melody, measured.notes.listed);
    const auto found = std::find_if(parts.begin(), parts.end(),
                                    [&](const PartNotes& part) { return part.id == ids.front(); });
    if (found == parts.end() || !found->sounding) return messages::noNotesIn(fit.melody);
    melody = &*found;
  }
  const PitchSpan& span = *melody->sounding;
  // (Named apart: a lambda below takes the fifths, as it cannot take a
  // structured binding in every compiler.)
  const std::pair<std::int64_t, std::string> concert = concertKeyOf(measured.keys);
  const std::int64_t oldFifths = concert.first;
  const std::string& mode = concert.second;
  const auto moved = [&](int amount) {
    TranspositionRequest how = request.how;
    how.key = amount;
    how.full = true;
    return transpositionOf(how, measured.keys);
  };
  const std::optional<int> amount =
      fitAmount(semitonesOf(span.lowest), semitonesOf(span.highest), fit.range,
                [&](int n) { return oldFifths + moved(n).full->interval.fifths(); });
  if (!amount) return messages::cannotFit(span, fit);
  const SpelledInterval interval = moved(*amount).full->interval;
  FitChoice choice;
  choice.melodyPart = melody->id;
  choice.melodyName = melody->id;
  for (const ListedPart& listed : measured.notes.listed) {
    if (listed.id == melody->id && !listed.name.empty()) choice.melodyName = listed.name;
  }
  choice.melody = span;
  choice.amount = *amount;
  choice.oldFifths = oldFifths;
  choice.newFifths = oldFifths + interval.fifths();
  choice.mode = mode;
  choice.now = PitchSpan{movePitch(span.lowest, interval), movePitch(span.highest, interval)};
  return choice;
}

std::variant<ScorePlan, FileFailure> planScore(ScoreContainer& score, const RunRequest& request,
                                               const std::string& name) {
  if (request.fit) {
    // Measured through, then moved as -full -key moves it, by the amount
    // chosen.
    std::variant<MeasuredScore, FileFailure> measured = measureScore(score);
    if (FileFailure* failure = std::get_if<FileFailure>(&measured)) return *failure;
    const MeasuredScore& found = std::get<MeasuredScore>(measured);
    std::variant<FitChoice, std::string> choice = chooseFit(found, *request.fit, request);
    if (std::string* reason = std::get_if<std::string>(&choice)) return FileFailure{name, *reason};
    RunRequest moved = request;
    moved.how.key = std::get<FitChoice>(choice).amount;
    moved.how.full = true;
    std::variant<ScorePlan, std::string> plan = planFromKeys(found.keys, moved);
    if (std::string* reason = std::get_if<std::string>(&plan)) {
      return refusedPlan(name, *reason, request.how, found.keys.listed);
    }
    ScorePlan& planned = std::get<ScorePlan>(plan);
    planned.fit = std::get<FitChoice>(std::move(choice));
    return std::move(planned);
  }
  LookAhead ahead(request.how);
  if (!ahead.needless()) {
    if (auto failure = score.look([&](ScoreReader& text) {
          return text.lookAhead([&](std::string_view piece) { return ahead.feed(piece); },
                                kLongestKeptAhead, messages::kKeyTooFarInPipe);
        })) {
      return *failure;
    }
  }
  std::variant<ScorePlan, std::string> plan = ahead.plan(request);
  if (std::string* reason = std::get_if<std::string>(&plan)) {
    return refusedPlan(name, *reason, request.how, ahead.keys().listed);
  }
  return std::get<ScorePlan>(std::move(plan));
}

std::variant<ScorePlan, std::string> planText(std::string_view text, const RunRequest& request) {
  LookAhead ahead(request.how);
  if (!ahead.needless()) ahead.feed(text);
  return ahead.plan(request);
}

std::variant<std::vector<ListedPart>, FileFailure> listParts(ScoreContainer& score) {
  ScoreKeys keys;
  if (auto failure = score.look([&](ScoreReader& text) {
        ScoreKeysFinder finder([](const ScoreKeys& found) { return found.listEnded; });
        std::optional<std::string> reason =
            text.lookAhead([&](std::string_view piece) { return finder.feed(piece); },
                           kLongestKeptAhead, messages::kPartListTooFar);
        keys = finder.keys();
        return reason;
      })) {
    return *failure;
  }
  return keys.listed;
}

}  // namespace notavo
