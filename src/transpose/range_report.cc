/*
 * Prints a pitch range as a heading and its two ends, lowest first, each as octave, note name and
 * pitch number.
 */
#include "transpose/range_report.h"

#include "messages.h"
#include "transpose/note_table.h"

namespace notavo {

namespace {
void appendEnd(int pitch, OutputBuffer& console) {
  // Rounds down, so pitch -1 falls in octave -1; plain division would give 0.
  console.append(std::to_string(floorDiv(pitch, kSemitonesPerOctave)));
  console.push_back(' ');
  console.append(noteNameAt(pitch).text());
  console.push_back(' ');
  console.append(std::to_string(pitch));
}
}  // namespace

void printRangeReport(int lowestPitch, int highestPitch, OutputBuffer& console) {
  console.append(messages::kRangeHeading);
  appendEnd(lowestPitch, console);
  console.append(" - ");
  appendEnd(highestPitch, console);
  console.push_back('\n');
}

}  // namespace notavo
