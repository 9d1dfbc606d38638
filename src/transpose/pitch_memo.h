// The pitches of a score moved by one amount, each spelled and traced once:
// a score writes the same few dozen pitches again and again.
#ifndef NOTAVO_TRANSPOSE_PITCH_MEMO_H_
#define NOTAVO_TRANSPOSE_PITCH_MEMO_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace notavo {

// What a pitch becomes: its new letter, octave digit and alter ("1" or none),
// its trace line, and its pitch number as written.
struct MovedPitch {
  char letter = 0;
  char digit = 0;
  bool sharp = false;
  int pitchNumber = 0;
  std::string_view trace;
};

class PitchMemo {
 public:
  explicit PitchMemo(std::int64_t key);
  ~PitchMemo();

  // The pitch written with this step, alter (when `hasAlter`) and octave,
  // moved: from memory after the first time. Nothing for a pitch it does not
  // keep (a step, octave or alter other than a letter, a digit and a whole
  // number from -2 to 2) or that cannot be moved; respell() tells why.
  const MovedPitch* find(std::string_view step, std::string_view alter, bool hasAlter,
                         std::string_view octave);
  // The same for a step and an octave of one byte each.
  const MovedPitch* find(char step, std::string_view alter, bool hasAlter, char octave);

 private:
  struct Entry;
  std::int64_t key_;
  std::unique_ptr<Entry[]> entries_;  // made at the first note
};

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_PITCH_MEMO_H_
