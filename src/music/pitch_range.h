// Ranges of pitches as musicians name them ("A3-E5", "Bb2–F4"), the names of
// pitches and keys shown to them, and the amount that moves a melody into a
// range: the arithmetic of fitting a voice or an instrument.
#ifndef NOTAVO_MUSIC_PITCH_RANGE_H_
#define NOTAVO_MUSIC_PITCH_RANGE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "music/spelled_interval.h"

namespace notavo {

// The lowest and highest pitch of a range, spelled.
struct PitchRange {
  SpelledPitch lowest, highest;
};

// A pitch as typed: a letter (either case), then '#', 'b', '♯' or '♭' at
// most twice, then an octave from 0 to 9 in MusicXML's numbering (C4 is
// middle C): "A3", "Bb2", "f#5". Nothing for anything else.
std::optional<SpelledPitch> parsePitchName(std::string_view text);

// A range as typed: two pitch names joined by '-' or '–', the lower first.
// Nothing for anything else.
std::optional<PitchRange> parsePitchRange(std::string_view text);

// The pitch in semitones, middle C 60 (MIDI's numbering), microtones as
// fractions.
double semitonesOf(const SpelledPitch& pitch);

// The signs a name is written with: in UTF-8 "♯" and "♭", or others for
// another character set.
struct SignTexts {
  std::string_view sharp, flat;
};

// A pitch's name: "E♭4", "F♯♯3", "A4" (a microtone's alter is rounded to the
// whole semitones toward zero).
std::string pitchName(const SpelledPitch& pitch, const SignTexts& signs);
// `name` (an instrument's, "Clarinet in B♭") with each ♭ and ♯ written as
// `signs` write them.
std::string withSigns(std::string_view name, const SignTexts& signs);
// A key's name from its fifths and mode: "E♭ major", "F♯ minor", "D dorian"
// (major where the mode is empty).
std::string keyName(std::int64_t fifths, std::string_view mode, const SignTexts& signs);

// The amount from −12 to 12 semitones that moves a melody of lowest `lo` and
// highest `hi` (semitones) into `range`, its middle nearest the range's;
// at a tie, the one whose new concert key (`newKeyFifths` of the amount) has
// fewer sharps or flats, then the smaller move, then up. Nothing when no
// amount fits.
std::optional<int> fitAmount(double lo, double hi, const PitchRange& range,
                             const std::function<std::int64_t(int amount)>& newKeyFifths);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_PITCH_RANGE_H_
