// The closing report of a run: the lowest and highest note of the score as
// read, before transposition.
#ifndef NOTAVO_TRANSPOSE_RANGE_REPORT_H_
#define NOTAVO_TRANSPOSE_RANGE_REPORT_H_

#include "transpose/output_buffer.h"

namespace notavo {

// Appends "--- RANGE ---" and a line "octave name number - octave name number"
// for the two ends of the range to `console`.
void printRangeReport(int lowestPitch, int highestPitch, OutputBuffer& console);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_RANGE_REPORT_H_
