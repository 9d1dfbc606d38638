#include "music/transposition.h"

#include <algorithm>

#include "music/note_table.h"

namespace notavo {

namespace {

// The letter steps that take the concert key `concert`, moved by
// `semitones`, to −6 … 6: one, or two where it lands on six either way.
std::vector<std::int64_t> stepsWithin(std::int64_t concert, std::int64_t semitones) {
  const std::int64_t reached = concert + 7 * semitones;
  const std::int64_t steps = floorDiv(reached + 6, 12);  // to −6 … 5
  std::vector<std::int64_t> found{steps};
  if (reached - 12 * steps == -6) found.push_back(steps - 1);  // six sharps too
  return found;
}

std::int64_t concertOf(const ScoreKeys& keys) {
  return keys.parts.empty() ? 0 : keys.parts.front().sounding;
}

}  // namespace

bool keysSuffice(const TranspositionRequest& request, const ScoreKeys& keys) {
  if (keys.parts.empty()) return false;
  if (request.tonic || request.interval || stepsWithin(concertOf(keys), request.key).size() == 1) {
    return true;
  }
  // A tie: every part listed must have shown its first key.
  return !keys.listed.empty() &&
         std::all_of(keys.listed.begin(), keys.listed.end(), [&](const std::string& id) {
           return std::any_of(keys.parts.begin(), keys.parts.end(),
                              [&](const PartKey& key) { return key.part == id; });
         });
}

ScoreTransposition transpositionOf(const TranspositionRequest& request, const ScoreKeys& keys) {
  if (!request.full) return ScoreTransposition{request.key, std::nullopt};
  const std::int64_t concert = concertOf(keys);
  if (request.interval) {
    // The user chose the spelling: only a key past seven takes its twin.
    return ScoreTransposition{request.interval->semitones,
                              FullTransposition{*request.interval, keys.parts, std::nullopt, true}};
  }
  if (request.tonic) {
    const std::string& mode = keys.parts.empty() ? std::string() : keys.parts.front().mode;
    const SpelledInterval interval =
        intervalBetweenTonics(tonicOfKey(concert, mode), *request.tonic);
    // The key asked for stays as asked at seven sharps or flats (C sharp
    // major); past seven it takes its twin, as any key does.
    const std::int64_t asked = concert + interval.fifths();
    return ScoreTransposition{
        interval.semitones,
        FullTransposition{interval, keys.parts,
                          asked == 7 || asked == -7 ? std::optional(asked) : std::nullopt, false}};
  }
  const std::int64_t semitones = request.key;
  const std::vector<std::int64_t> found = stepsWithin(concert, semitones);
  std::int64_t steps = found.front();  // six flats, at a tie
  if (found.size() == 2) {
    // The side on which more parts' first keys stay within six; at a draw,
    // the old key's, and from a key without either, the way it moves.
    const auto within = [&](std::int64_t d) {
      return std::count_if(keys.parts.begin(), keys.parts.end(), [&](const PartKey& key) {
        const std::int64_t lands = key.fifths + 7 * semitones - 12 * d;
        return lands >= -6 && lands <= 6;
      });
    };
    const auto flats = within(found[0]), sharps = within(found[1]);
    const bool sharpSide =
        sharps != flats ? sharps > flats : concert > 0 || (concert == 0 && semitones > 0);
    if (sharpSide) steps = found[1];
  }
  const SpelledInterval interval{steps, semitones};
  return ScoreTransposition{semitones,
                            FullTransposition{interval, keys.parts, std::nullopt, false}};
}

}  // namespace notavo
