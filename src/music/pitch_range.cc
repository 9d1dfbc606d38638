/*
 * Reads typed pitch names and ranges into spelled pitches, writes pitches and keys back as names,
 * and chooses the amount that moves a melody into a range. A range is cut at its dash and each
 * half goes through parsePitchName, which takes the letter and signs first and must then find one
 * octave digit. semitonesOf puts spelled pitches on one scale of numbers, by which a range's ends
 * are ordered and fitAmount measures.
 */
#include "music/pitch_range.h"

#include <cmath>
#include <cstdlib>

namespace notavo {

namespace {

// The letter and signs of a tonic-like name at the start of `text`, taken
// off it.
std::optional<Tonic> takeLetterAndSigns(std::string_view& text) {
  // The first byte is taken whatever it is, so a leading 'b' is the letter and only a later one a
  // flat: "bb2" gives "bb" and leaves "2". The text must not be empty.
  std::size_t size = 1;
  while (size < text.size()) {
    const std::string_view rest = text.substr(size);
    if (rest[0] == '#' || rest[0] == 'b') {
      ++size;
    } else if (rest.starts_with("\u266F") || rest.starts_with("\u266D")) {
      size += 3;
    } else {
      break;
    }
  }
  const std::optional<Tonic> tonic = parseTonic(text.substr(0, size));
  text.remove_prefix(size);
  return tonic;
}

}  // namespace

std::optional<SpelledPitch> parsePitchName(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::optional<Tonic> tonic = takeLetterAndSigns(text);
  if (!tonic || text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  // The signs from the place on the line of fifths: each sharp is 7 on.
  constexpr std::int64_t kLetterFifths[kLettersPerOctave] = {0, 2, 4, -1, 1, 3, 5};
  // The difference is a multiple of 7, so the division is exact: Bb stands at -2 and its letter at
  // 5, which gives -1.
  const std::int64_t signs = (tonic->fifths - kLetterFifths[tonic->letter]) / 7;
  SpelledPitch pitch;
  pitch.position = kLettersPerOctave * (text[0] - '0') + tonic->letter;
  pitch.alter = DecimalAlter{signs, 0};
  return pitch;
}

std::optional<PitchRange> parsePitchRange(std::string_view text) {
  for (const std::string_view dash : {std::string_view("\u2013"), std::string_view("-")}) {
    // The dash after the first letter: a flat sign 'b' is no dash.
    const std::size_t at = text.find(dash, 1);
    if (at == std::string_view::npos) continue;
    const std::optional<SpelledPitch> low = parsePitchName(text.substr(0, at));
    const std::optional<SpelledPitch> high = parsePitchName(text.substr(at + dash.size()));
    // Compared by sound and not by letter: E#4-Fb4 (65 and 64) is refused, while two equal pitches
    // make a range.
    if (!low || !high || semitonesOf(*low) > semitonesOf(*high)) return std::nullopt;
    return PitchRange{*low, *high};
  }
  return std::nullopt;
}

double semitonesOf(const SpelledPitch& pitch) {
  double alter = static_cast<double>(pitch.alter.scaled);
  for (int i = 0; i < pitch.alter.digits; ++i) alter /= 10;
  return static_cast<double>(naturalSemitone(pitch.position) + 12) + alter;
}

std::string pitchName(const SpelledPitch& pitch, const SignTexts& signs) {
  std::string name(1, pitch.letterName());
  const std::int64_t whole = pitch.alter.whole();
  // At most three signs are written, however large the alter.
  for (std::int64_t i = 0; i < std::llabs(whole) && i < 3; ++i) {
    name += whole > 0 ? signs.sharp : signs.flat;
  }
  return name + std::to_string(pitch.octave());
}

std::string withSigns(std::string_view name, const SignTexts& signs) {
  constexpr std::string_view kFlat = "\u266D", kSharp = "\u266F";
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::string_view rest = name.substr(i);
    if (rest.starts_with(kFlat) || rest.starts_with(kSharp)) {
      text += rest.starts_with(kFlat) ? signs.flat : signs.sharp;
      // Both signs are three bytes long in UTF-8; the loop's own step passes the last of them.
      i += kFlat.size() - 1;
    } else {
      text += name[i];
    }
  }
  return text;
}

std::string keyName(std::int64_t fifths, std::string_view mode, const SignTexts& signs) {
  const std::int64_t tonic = tonicOfKey(fifths, mode);
  // On the line of fifths F C G D A E B, then each sharp or flat 7 on.
  constexpr std::string_view kLetters = "FCGDAEB";
  // F is place 0 in the letters but -1 in fifths, hence the 1. E♭ major: -3 becomes -2, which is
  // letter 5 (E) and (-2 - 5) / 7 = -1, one flat. Adding 7 before the second remainder keeps the
  // letter from 0 to 6 below zero too.
  const std::int64_t from = tonic + 1;
  const std::int64_t letter = ((from % 7) + 7) % 7;
  const std::int64_t sharps = (from - letter) / 7;
  std::string name(1, kLetters[static_cast<std::size_t>(letter)]);
  for (std::int64_t i = 0; i < std::llabs(sharps) && i < 3; ++i) {
    name += sharps > 0 ? signs.sharp : signs.flat;
  }
  std::string modeName = mode.empty() ? std::string("major") : std::string(mode);
  for (char& c : modeName) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name + " " + modeName;
}

std::optional<int> fitAmount(double lo, double hi, const PitchRange& range,
                             const std::function<std::int64_t(int amount)>& newKeyFifths) {
  const double low = semitonesOf(range.lowest), high = semitonesOf(range.highest);
  const double middle = (low + high) / 2, melodyMiddle = (lo + hi) / 2;
  std::optional<int> best;
  double bestDistance = 0;
  std::int64_t bestSigns = 0;
  for (int amount = -12; amount <= 12; ++amount) {
    if (lo + amount < low || hi + amount > high) continue;
    const double distance = std::fabs(melodyMiddle + amount - middle);
    const std::int64_t signs = std::llabs(newKeyFifths(amount));
    // Each rule is asked only when those before it tie. Melody 62 to 67 in the range 60 to 72:
    // amounts 1 and 2 both end 0.5 from the middle, so the key with fewer signs decides.
    const bool better = [&] {
      if (!best) return true;
      if (distance != bestDistance) return distance < bestDistance;
      if (signs != bestSigns) return signs < bestSigns;
      if (std::abs(amount) != std::abs(*best)) return std::abs(amount) < std::abs(*best);
      return amount > *best;
    }();
    if (better) {
      best = amount;
      bestDistance = distance;
      bestSigns = signs;
    }
  }
  return best;
}

}  // namespace notavo
