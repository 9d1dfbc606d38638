#include "transpose/plan.h"

#include <optional>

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
    const ScoreKeys& found = finder_.keys();
    if (!request_.parts.empty() && !ids_) resolve(found);
    if (!unmatched_.empty()) return messages::noPartNamed(unmatched_.front(), found.listed);
    ScorePlan plan;
    plan.how = ids_ ? transpositionOf(request_, keysOfParts(found, *ids_), ids_)
                    : transpositionOf(request_, found);
    plan.mark = outputMarkOf(request, plan.how.key);
    return plan;
  }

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
    ids_ = partsNamed(request_.parts, found.listed, unmatched_);
  }

  const TranspositionRequest& request_;
  ScoreKeysFinder finder_;
  std::optional<std::vector<std::string>> ids_;
  std::vector<std::string> unmatched_;
};

}  // namespace

std::variant<ScorePlan, FileFailure> planScore(ScoreContainer& score, const RunRequest& request,
                                               const std::string& name) {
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
  if (std::string* reason = std::get_if<std::string>(&plan)) return FileFailure{name, *reason};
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
