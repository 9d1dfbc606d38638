#include "music/transposition.h"

#include <algorithm>

#include "music/note_table.h"
#include "music/part_names.h"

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

// A transposing instrument's part at 0 fifths: written without a key
// signature (horns by tradition), where the concert key does not say so.
bool atZeroAway(const PartKey& key) { return key.fifths == 0 && key.sounding != key.fifths; }

std::int64_t concertOf(const ScoreKeys& keys) {
  if (keys.parts.empty() || inOpenKey(keys)) return 0;
  // A part without a key signature tells nothing of the concert key.
  for (const PartKey& key : keys.parts) {
    if (!atZeroAway(key)) return key.sounding;
  }
  return keys.parts.front().sounding;
}

// True when the part list names an instrument that is mostly written away
// from its sound (a clarinet, a horn, a part "in F"): a score of such parts
// all at 0 fifths may be in open key.
bool listsTransposingInstruments(const std::vector<ListedPart>& listed) {
  static constexpr std::u32string_view kWords[] = {
      U"clarinet", U"klarinett", U"clarinett", U"sax",    U"horn",   U"corno",
      U"trumpet",  U"trompet",   U"tromba",    U"cornet", U"flugel", U"flügel",
      U" in b",    U" in e",     U" in f",     U" in a",  U" in d",  U" in g"};
  for (const ListedPart& part : listed) {
    const std::u32string name = foldedName(part.name);
    for (const std::u32string_view word : kWords) {
      if (name.find(word) != std::u32string::npos) return true;
    }
  }
  return false;
}

// True when every listed part has shown its first key.
bool everyPartKnown(const ScoreKeys& keys) {
  return !keys.listed.empty() &&
         std::all_of(keys.listed.begin(), keys.listed.end(), [&](const ListedPart& listed) {
           return std::any_of(keys.parts.begin(), keys.parts.end(),
                              [&](const PartKey& key) { return key.part == listed.id; });
         });
}

}  // namespace

bool inOpenKey(const ScoreKeys& keys) {
  std::vector<std::int64_t> distances;
  for (const PartKey& key : keys.parts) {
    if (key.fifths != 0) return false;
    const std::int64_t away = key.sounding - key.fifths;
    if (away != 0 && std::find(distances.begin(), distances.end(), away) == distances.end()) {
      distances.push_back(away);
    }
  }
  return distances.size() >= 2;
}

ScoreKeys keysOfParts(const ScoreKeys& keys, const std::vector<std::string>& ids) {
  const auto chosen = [&](const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  ScoreKeys kept;
  kept.listEnded = keys.listEnded;
  for (const PartKey& key : keys.parts) {
    if (chosen(key.part)) kept.parts.push_back(key);
  }
  for (const ListedPart& part : keys.listed) {
    if (chosen(part.id)) kept.listed.push_back(part);
  }
  return kept;
}

std::vector<std::string> partsNamed(const std::vector<std::string>& names,
                                    const std::vector<ListedPart>& listed,
                                    std::vector<std::string>& unmatched) {
  std::vector<std::string> ids;
  for (const std::string& name : names) {
    bool found = false;
    for (const ListedPart& part : listed) {
      if (part.id == name || (!part.name.empty() && namesPart(name, part.name)) ||
          (!part.abbreviation.empty() && namesPart(name, part.abbreviation))) {
        found = true;
        if (std::find(ids.begin(), ids.end(), part.id) == ids.end()) ids.push_back(part.id);
      }
    }
    if (!found) unmatched.push_back(name);
  }
  return ids;
}

bool keysSuffice(const TranspositionRequest& request, const ScoreKeys& keys) {
  if (!request.full) return true;
  if (keys.parts.empty()) return false;
  // Transposing parts at 0 fifths and nothing else yet: the score may be in
  // open key, or its concert key still to come. So may a score whose parts
  // are all at 0 so far where the part list names transposing instruments
  // (a flute first, the clarinets and horns after it): every part's first
  // key tells. (Any other score ends the look at its first key.)
  if (std::all_of(keys.parts.begin(), keys.parts.end(), atZeroAway) ||
      (std::all_of(keys.parts.begin(), keys.parts.end(),
                   [](const PartKey& key) { return key.fifths == 0; }) &&
       listsTransposingInstruments(keys.listed))) {
    return everyPartKnown(keys);
  }
  if (request.tonic || request.interval || stepsWithin(concertOf(keys), request.key).size() == 1) {
    return true;
  }
  // A tie: every part listed must have shown its first key.
  return everyPartKnown(keys);
}

namespace {

ScoreTransposition transpositionOfParts(const TranspositionRequest& request,
                                        const ScoreKeys& keys) {
  if (!request.full) return ScoreTransposition{request.key, std::nullopt, std::nullopt};
  const std::int64_t concert = concertOf(keys);
  if (request.diatonic) {
    // Within the key: no one interval, and no amount.
    return ScoreTransposition{0,
                              FullTransposition{SpelledInterval{*request.diatonic, 0}, keys.parts,
                                                std::nullopt, false, request.diatonic},
                              std::nullopt};
  }
  if (request.interval) {
    // The user chose the spelling: only a key past seven takes its twin.
    return ScoreTransposition{request.interval->semitones,
                              FullTransposition{*request.interval, keys.parts, std::nullopt, true},
                              std::nullopt};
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
                          asked == 7 || asked == -7 ? std::optional(asked) : std::nullopt, false},
        std::nullopt};
  }
  const std::int64_t semitones = request.key;
  if (semitones == 0) {
    // Only the transposing instruments move, each by its own distance.
    return ScoreTransposition{
        0, FullTransposition{SpelledInterval{}, keys.parts, std::nullopt, false}, std::nullopt};
  }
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
  return ScoreTransposition{semitones, FullTransposition{interval, keys.parts, std::nullopt, false},
                            std::nullopt};
}

}  // namespace

ScoreTransposition transpositionOf(const TranspositionRequest& request, const ScoreKeys& keys,
                                   std::optional<std::vector<std::string>> only,
                                   std::vector<std::string> forParts) {
  ScoreTransposition how = transpositionOfParts(request, keys);
  if (how.full) {
    how.full->change = request.change;
    how.full->concertFifths = concertOf(keys) + how.full->interval.fifths();
    how.full->openKey = inOpenKey(keys);
  }
  if (how.full && request.instrument) {
    how.full->instrument = ForInstrument{request.instrument, std::move(forParts)};
  }
  how.only = std::move(only);
  return how;
}

}  // namespace notavo
