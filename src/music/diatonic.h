// A move within the key: every note goes a number of letter steps and keeps
// its place against the key signature (a second voice a third above the
// melody), so each letter moves by its own interval.
#ifndef NOTAVO_MUSIC_DIATONIC_H_
#define NOTAVO_MUSIC_DIATONIC_H_

#include <array>
#include <cstdint>
#include <optional>

#include "music/spelled_interval.h"

namespace notavo {

// The alter of each letter (C first) in a key signature: its whole
// semitones, and what a key of microtones adds (a half flat: 0 and -0.5).
using KeyAlters = std::array<std::int64_t, kLettersPerOctave>;
using KeyFractions = std::array<DecimalAlter, kLettersPerOctave>;

// The alters a key of `fifths` gives its letters: F sharp in G, B and E flat
// in B flat; double sharps and flats beyond seven.
KeyAlters keyAltersOf(std::int64_t fifths);

// The interval each letter moves by when every note goes `steps` letters
// within a key of `alters`: letter L with alter a becomes letter L + steps
// with alter k(L + steps) + a − k(L). Key signatures stay. In a minor key
// whose tonic is the letter `minorTonic`, the raised sixth and seventh
// count as in the key: each lands on the natural form of its new degree,
// or on the raised one where that is again the sixth or seventh.
LetterIntervals withinKey(std::int64_t steps, const KeyAlters& alters,
                          std::optional<int> minorTonic = std::nullopt,
                          const KeyFractions& fractions = {});

// The tonic's letter of the minor key of `fifths` (A for none, E for one
// sharp, D for one flat).
int minorTonicOf(std::int64_t fifths);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_DIATONIC_H_
