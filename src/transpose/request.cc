/*
 * Tells whether a request still lacks an amount to move by, and builds the mark that goes into an
 * output's name. The mark is joined with commas in a fixed order: concert or written pitch, then
 * the move, then the parts. Both functions only read the request.
 */
#include "transpose/request.h"

namespace notavo {

namespace {

// A part's name as it can stand in a file's name: letters, digits, '-', '_'
// and '.' as typed, anything else as '_'.
std::string markOfPart(std::string_view name) {
  std::string mark;
  for (const char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    // Goes byte by byte, so a two-byte UTF-8 letter becomes "__".
    mark.push_back(kept ? c : '_');
  }
  return mark;
}

}  // namespace

bool needsAmount(const RunRequest& request) {
  const TranspositionRequest& how = request.how;
  // A key of 0 counts as none given.
  return how.key == 0 && !request.fit && !how.instrument && !how.tonic && !how.interval &&
         !how.diatonic && how.change == PitchChange::kNone;
}

std::string outputMarkOf(const RunRequest& request, std::int64_t amount) {
  const TranspositionRequest& how = request.how;
  std::string mark;
  if (how.change == PitchChange::kToConcert) mark = "concert";
  if (how.change == PitchChange::kToWritten) mark = "written";
  std::string move;
  // The first kind of move set wins: a diatonic one hides an interval or an instrument.
  if (how.diatonic) {
    move = "diatonic" + std::to_string(*how.diatonic);
  } else if (how.interval) {
    move = request.intervalName;
  } else if (how.instrument) {
    // The instrument, behind the amount -fit chose.
    move = (amount != 0 ? std::to_string(amount) + "," : std::string()) +
           std::string(how.instrument->id);
  } else if (amount != 0 || mark.empty()) {
    // A 0 is written only when no mark stands yet: "concert" alone, but "0" without a pitch
    // change.
    move = std::to_string(amount);
  }
  if (!move.empty()) mark += (mark.empty() ? "" : ",") + move;
  for (const std::string& part : how.parts) mark += "," + markOfPart(part);
  return mark;
}

}  // namespace notavo
