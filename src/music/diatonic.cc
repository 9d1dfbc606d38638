#include "music/diatonic.h"

#include "music/note_table.h"

namespace notavo {

namespace {

// The place of each natural letter on the line of fifths: C 0, D 2, E 4,
// F −1, G 1, A 3, B 5.
constexpr std::array<std::int64_t, kLettersPerOctave> kFifthsOfLetter = {0, 2, 4, -1, 1, 3, 5};

}  // namespace

KeyAlters keyAltersOf(std::int64_t fifths) {
  // A key of `fifths` holds the seven spellings from fifths − 1 to
  // fifths + 5 on the line of fifths; each letter has one of them.
  KeyAlters alters{};
  for (std::size_t letter = 0; letter < alters.size(); ++letter) {
    alters[letter] = floorDiv(fifths + 5 - kFifthsOfLetter[letter], kLettersPerOctave);
  }
  return alters;
}

LetterIntervals withinKey(std::int64_t steps, const KeyAlters& alters) {
  LetterIntervals intervals;
  intervals.keysStay = true;
  for (int letter = 0; letter < kLettersPerOctave; ++letter) {
    const std::int64_t to = letter + steps;
    const std::int64_t toLetter = to - kLettersPerOctave * floorDiv(to, kLettersPerOctave);
    intervals.byLetter[static_cast<std::size_t>(letter)] =
        SpelledInterval{steps, naturalSemitone(to) - naturalSemitone(letter) +
                                   alters[static_cast<std::size_t>(toLetter)] -
                                   alters[static_cast<std::size_t>(letter)]};
  }
  return intervals;
}

}  // namespace notavo
