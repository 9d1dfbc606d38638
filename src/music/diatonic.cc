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

int minorTonicOf(std::int64_t fifths) {
  // Three places up the line of fifths from the major tonic.
  const std::int64_t place = fifths + 3;
  for (int letter = 0; letter < kLettersPerOctave; ++letter) {
    if ((place - kFifthsOfLetter[static_cast<std::size_t>(letter)]) % kLettersPerOctave == 0) {
      return letter;
    }
  }
  return 5;  // (unreachable: every place has its letter)
}

LetterIntervals withinKey(std::int64_t steps, const KeyAlters& alters,
                          std::optional<int> minorTonic, const KeyFractions& fractions) {
  LetterIntervals intervals;
  intervals.keysStay = true;
  const auto letterOf = [](std::int64_t position) {
    return static_cast<std::size_t>(position -
                                    kLettersPerOctave * floorDiv(position, kLettersPerOctave));
  };
  // The sixth or seventh degree of the minor key.
  const auto changeable = [&](std::size_t letter) {
    if (!minorTonic) return false;
    const std::size_t degree = letterOf(static_cast<std::int64_t>(letter) - *minorTonic);
    return degree == 5 || degree == 6;
  };
  for (int letter = 0; letter < kLettersPerOctave; ++letter) {
    const std::int64_t to = letter + steps;
    const std::size_t from = static_cast<std::size_t>(letter), toLetter = letterOf(to);
    const std::int64_t naturals = naturalSemitone(to) - naturalSemitone(letter);
    intervals.byLetter[from] = SpelledInterval{steps, naturals + alters[toLetter] - alters[from]};
    if (fractions[toLetter].scaled != 0 || fractions[from].scaled != 0) {
      const DecimalAlter& away = fractions[from];
      intervals.byLetter[from].fraction =
          fractions[toLetter].plus(DecimalAlter{-away.scaled, away.digits});
    }
    if (changeable(from)) {
      const std::int64_t landing = alters[toLetter] + (changeable(toLetter) ? 1 : 0);
      intervals.raised[from] = true;
      intervals.raisedAlter[from] = alters[from] + 1;
      intervals.raisedBy[from] = SpelledInterval{steps, naturals + landing - (alters[from] + 1)};
    }
  }
  return intervals;
}

}  // namespace notavo
