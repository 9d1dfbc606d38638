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
#include "musicxml/part_notes.h"
#include "transpose/request.h"

namespace notavo {

// What -fit measured of a score and chose for it.
struct FitChoice {
  std::string melodyPart;  // the id of the part measured
  std::string melodyName;  // its name in the part list, or its id
  PitchSpan melody;        // its lowest and highest sounding note
  int amount = 0;          // the semitones chosen; 0: it fits as it is
  // The concert key before and after (its fifths and mode).
  std::int64_t oldFifths = 0, newFifths = 0;
  std::string mode;
  PitchSpan now;  // the melody's span moved
};

struct ScorePlan {
  ScoreTransposition how;        // the interval, the first keys, the parts that move by id
  std::string mark;              // what the output's name carries: "3", "M3", "concert,2,Cl."
  std::optional<FitChoice> fit;  // with -fit: what was measured and chosen
};

// A score measured through: each part's notes, every part's first key.
struct MeasuredScore {
  ScoreNotes notes;
  ScoreKeys keys;
};

// Reads ahead in `score` as far as `request` needs, checks that every part
// asked for is listed, and chooses the interval; a failure names `name`.
std::variant<ScorePlan, FileFailure> planScore(ScoreContainer& score, const RunRequest& request,
                                               const std::string& name);

// The same for a score's whole text held in memory; the reason on failure.
std::variant<ScorePlan, std::string> planText(std::string_view text, const RunRequest& request);

// The plan for a score whose keys and part list are `found` (all that
// `request` needs of them); the reason when it cannot be made.
std::variant<ScorePlan, std::string> planFromKeys(const ScoreKeys& found,
                                                  const RunRequest& request);

// Reads the whole of `score` and measures each part's notes.
std::variant<MeasuredScore, FileFailure> measureScore(ScoreContainer& score);

// The amount `fit` chooses for a score measured so, as -full -key would move
// it; the reason when no amount fits, or there is no melody to measure.
std::variant<FitChoice, std::string> chooseFit(const MeasuredScore& measured, const FitRequest& fit,
                                               const RunRequest& request);

// The parts the score's part list names, in order.
std::variant<std::vector<ListedPart>, FileFailure> listParts(ScoreContainer& score);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_PLAN_H_
