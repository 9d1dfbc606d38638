// The voices and instruments musicians name: what each is called, how far
// its written notes lie from its sound (its <transpose>), its written and
// sounding ranges and its General MIDI program.
#ifndef NOTAVO_MUSIC_INSTRUMENTS_H_
#define NOTAVO_MUSIC_INSTRUMENTS_H_

#include <optional>
#include <span>
#include <string_view>

#include "music/pitch_range.h"
#include "music/spelled_interval.h"

namespace notavo {

struct Instrument {
  std::string_view id;            // the short name typed and put in output names: "alto-sax"
  std::string_view name;          // the part's name, in UTF-8: "Alto Saxophone in E♭"
  std::string_view abbreviation;  // "A. Sax."
  std::string_view otherNames;    // more names it is known by, '|' between them
  // What is added to a written note to give its sound, as <transpose> says:
  // letter steps, semitones and whole octaves.
  int diatonic = 0, chromatic = 0, octaveChange = 0;
  std::string_view written;  // the written range: "Bb3-F6"
  int midiProgram = 1;       // General MIDI, 1 to 128
  bool voice = false;

  // From written to sounding pitch, whole octaves included.
  SpelledInterval toSounding() const {
    return SpelledInterval{diatonic + 7 * octaveChange, chromatic + 12 * octaveChange};
  }
  bool transposes() const { return diatonic != 0 || chromatic != 0 || octaveChange != 0; }
  PitchRange writtenRange() const;
  PitchRange soundingRange() const;
};

// Every voice and instrument, voices first.
std::span<const Instrument> instruments();

// The voice or instrument `name` names: its id or one of its names, in any
// case, with blanks, '-' and '_' alike, "flat"/"♭" for 'b' and "sharp"/"♯"
// for '#' ("Clarinet in B♭", "clarinet-in-bb", "Bb clarinet"). Nothing when
// none does.
const Instrument* instrumentNamed(std::string_view name);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_INSTRUMENTS_H_
