// The plan for one score: what is read ahead of the run (the part list and
// the parts' first keys), the parts asked for found by id once, and the
// interval chosen. The command line, the page and the tests plan a score
// here, and nowhere else.
#ifndef NOTAVO_TRANSPOSE_PLAN_H_
#define NOTAVO_TRANSPOSE_PLAN_H_

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/failure.h"
#include "io/score_container.h"
#include "music/transposition.h"
#include "transpose/request.h"

namespace notavo {

struct ScorePlan {
  ScoreTransposition how;  // the interval, the first keys, the parts that move by id
  std::string mark;        // what the output's name carries: "3", "M3", "concert,2,Cl."
};

// Reads ahead in `score` as far as `request` needs, checks that every part
// asked for is listed, and chooses the interval; a failure names `name`.
std::variant<ScorePlan, FileFailure> planScore(ScoreContainer& score, const RunRequest& request,
                                               const std::string& name);

// The same for a score's whole text held in memory; the reason on failure.
std::variant<ScorePlan, std::string> planText(std::string_view text, const RunRequest& request);

// The parts the score's part list names, in order.
std::variant<std::vector<ListedPart>, FileFailure> listParts(ScoreContainer& score);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_PLAN_H_
