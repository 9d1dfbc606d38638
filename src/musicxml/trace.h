// The trace a run prints on the console: a line per note as it is moved, and
// the closing report of the range, the lowest and highest note as read.
#ifndef NOTAVO_MUSICXML_TRACE_H_
#define NOTAVO_MUSICXML_TRACE_H_

#include "music/pitch_speller.h"
#include "stream/output_buffer.h"

namespace notavo {

// Start values of the range: the low end never rises above C in octave 8.
inline constexpr int kLowestPitchStart = 96;
inline constexpr int kHighestPitchStart = 0;

// The lowest and highest note of the score as read.
struct TracedRange {
  int lowest = kLowestPitchStart;
  int highest = kHighestPitchStart;

  // Takes in a note's pitch number.
  void add(int pitch) {
    lowest = pitch < lowest ? pitch : lowest;
    highest = pitch > highest ? pitch : highest;
  }
};

// Appends the trace line of a note, "(57) 4 A  - 5 C \n": the pitch number,
// the old octave and name, the new octave and name, names padded to two.
void appendTraceLine(const RespelledPitch& pitch, OutputBuffer& console);

// Appends "--- RANGE ---" and a line "octave name number - octave name number"
// for the two ends of the range to `console`.
void printRangeReport(int lowestPitch, int highestPitch, OutputBuffer& console);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_TRACE_H_
