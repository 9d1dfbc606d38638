// The note arithmetic of a transposition: a written pitch (step, alter,
// octave) moved by a number of semitones and spelled anew from the note
// table, with the trace line that shows it.
#ifndef NOTAVO_MUSIC_PITCH_SPELLER_H_
#define NOTAVO_MUSIC_PITCH_SPELLER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "music/note_table.h"
#include "music/spelled_interval.h"

namespace notavo {

// A pitch as written: the contents of its step, alter and octave elements,
// without surrounding white space. `hasAlter` tells an absent alter from an
// empty one.
struct WrittenPitch {
  std::string_view step;
  std::string_view alter;
  bool hasAlter = false;
  std::string_view octave;
};

// The same pitch moved and spelled anew.
struct RespelledPitch {
  int pitchNumber = 0;  // of the pitch as written: semitones from C in octave 0
  int oldOctave = 0;
  NoteName oldName;  // as the trace names it: the letter and the alter's first character
  std::int64_t newOctave = 0;
  NoteName newName;      // from the note table: sharps only
  std::string newAlter;  // the new alter's text; empty for a plain natural
  // In a musician's transposition: the spelling as written and as moved.
  SpelledPitch oldSpelling, newSpelling;
};

// Which part of a written pitch cannot be read, or cannot be moved.
enum class SpellingFault { kStep, kAlter, kOctave, kOctaveOutOfRange };
struct SpellingFailure {
  SpellingFault fault;
  std::string reason;
};

// Moves `pitch` by `key` semitones into `result`. Every spelling is read at
// its true pitch (flats, E and B sharp, double accidentals); a microtone keeps
// its fraction.
std::optional<SpellingFailure> respell(const WrittenPitch& pitch, std::int64_t key,
                                       RespelledPitch& result);

// Moves `pitch` by the spelled `interval` into `result`, spelled as the
// interval takes it: the new name shows a '+' for each sharp and a '-' for
// each flat; a microtone keeps its fraction.
std::optional<SpellingFailure> respellInKey(const WrittenPitch& pitch,
                                            const SpelledInterval& interval,
                                            RespelledPitch& result);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_PITCH_SPELLER_H_
