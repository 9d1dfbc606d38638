// What a run is asked for and what that makes of one score: by how many
// semitones it moves, and whether it is spelled as a musician spells it.
#ifndef NOTAVO_MUSIC_TRANSPOSITION_H_
#define NOTAVO_MUSIC_TRANSPOSITION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/instruments.h"
#include "music/spelled_interval.h"

namespace notavo {

// A part's first key signature: its fifths and mode (empty without one) as
// written, and its fifths at sounding pitch, by the part's <transpose>.
struct PartKey {
  std::string part;  // the part's id
  std::int64_t fifths = 0;
  std::string mode;
  std::int64_t sounding = 0;
  // In a concert score: its <for-part> puts a distance back.
  bool forPart = false;
};
// A part as the score's part list names it.
struct ListedPart {
  std::string id, name, abbreviation;
};
// The first keys of the parts that have one, in the order they stand, and
// the parts the score's part list names (all of them once `listEnded`).
struct ScoreKeys {
  std::vector<PartKey> parts;
  std::vector<ListedPart> listed;
  bool listEnded = false;
};

// A score for transposing instruments turned to sounding pitch, or back to
// the pitch its parts are written at.
enum class PitchChange { kNone, kToConcert, kToWritten };

// Parts rewritten for another instrument (-for): they keep their sound and
// are written as `instrument` reads, each by its id.
struct ForInstrument {
  const Instrument* instrument = nullptr;
  std::vector<std::string> parts;
};

// How a score is spelled in full: one interval for every part, the first
// key of each part (its notes before it are spelled in it), the one key, if
// any, that stays as it lands even at seven sharps or flats, and whether
// every key of seven stays (an interval the user named). Or, with
// `diatonic`, every note that many letters within its key, keys staying.
// `concertFifths`: the new concert key, whose side a key of seven at
// concert pitch stays on.
struct FullTransposition {
  SpelledInterval interval;
  std::vector<PartKey> firstKeys;
  std::optional<std::int64_t> keptFifths;
  bool keepSeven = false;
  std::optional<std::int64_t> diatonic = std::nullopt;
  PitchChange change = PitchChange::kNone;  // transposing instruments to concert pitch or back
  std::optional<ForInstrument> instrument = std::nullopt;  // parts written for an instrument
  std::int64_t concertFifths = 0;
  bool openKey = false;  // every part at 0 fifths, in two transpositions or more: all stay at 0
};

// How a score is transposed: by `key` semitones, and as a musician would
// when `full` is set; only the parts of `only` (by id) when it is set.
struct ScoreTransposition {
  std::int64_t key = 0;
  std::optional<FullTransposition> full;
  std::optional<std::vector<std::string>> only;
};

// How the scores are to be transposed, as the command line asks.
struct TranspositionRequest {
  std::int64_t key = 0;                     // semitones; found for each score with a tonic
  bool full = false;                        // a musician's transposition
  std::optional<Tonic> tonic;               // the new tonic (implies full)
  std::optional<SpelledInterval> interval;  // an interval by name (implies full)
  std::optional<std::int64_t> diatonic;     // letter steps within the key (implies full)
  PitchChange change = PitchChange::kNone;  // to concert or written pitch (implies full)
  std::vector<std::string> parts;           // the parts moved, by id or name; empty: all
  const Instrument* instrument = nullptr;   // -for: the parts written for it (implies full)
};

// The transposition of a score whose parts' first keys are `keys` (those
// of the parts that move, when only some do, whose ids are then `only`):
// one interval from the concert key (the first part's that has one), within
// six sharps or flats, the tie going to the side on which more parts' first
// keys stay within six, then to the old key's side.
// With an instrument, `forParts` are the ids of the parts written for it.
ScoreTransposition transpositionOf(const TranspositionRequest& request, const ScoreKeys& keys,
                                   std::optional<std::vector<std::string>> only = std::nullopt,
                                   std::vector<std::string> forParts = {});

// The ids of the listed parts that `names` name, each by its id or by its
// name or abbreviation in any case and however its blanks and line breaks
// run (part_names.h); the names that name none go to `unmatched`.
std::vector<std::string> partsNamed(const std::vector<std::string>& names,
                                    const std::vector<ListedPart>& listed,
                                    std::vector<std::string>& unmatched);

// True when a score whose first keys are `keys` is in open key: every part
// at 0 fifths, parts of two different transpositions among them (B flat
// clarinets and horns in F), so that every part keeps 0 fifths. (A concert
// score all at 0 fifths is in C major.)
bool inOpenKey(const ScoreKeys& keys);

// The keys and listed parts of the parts whose ids are `ids`.
ScoreKeys keysOfParts(const ScoreKeys& keys, const std::vector<std::string>& ids);

// True when the first keys found (of the parts that move) are all that
// `request` needs: the first part's, unless its choice is a tie that every
// part's key decides (then all listed parts').
bool keysSuffice(const TranspositionRequest& request, const ScoreKeys& keys);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_TRANSPOSITION_H_
