// What notavo says of a score's notes as measured: the line of -fit's
// choice, and -range's line a part, as text for the console or as JSON.
#ifndef NOTAVO_CLI_MEASURE_REPORT_H_
#define NOTAVO_CLI_MEASURE_REPORT_H_

#include <string>
#include <vector>

#include "cli/terminal.h"
#include "music/instruments.h"
#include "musicxml/part_context.h"
#include "transpose/plan.h"
#include "transpose/request.h"

namespace notavo {

// -fit's line: "Voice D4–G5 into alto F3–D5: -4, E♭ major to B major, now
// A♯3–D♯5", or, where the score fits as it is, "Voice D4–G5 fits alto
// F3–D5 as it is, in D major: nothing written".
std::string fitLine(const FitChoice& choice, const FitRequest& fit, ConsoleCharset charset);

// -for's warning a part with notes outside the instrument's written range:
// "Clarinet in B♭: 3 notes below its range, lowest D3, range E3–C7" (the
// part's id after the name where several parts were rewritten).
std::string outOfRangeLines(const std::vector<PartContext::OutOfRange>& parts,
                            const Instrument& instrument, bool severalParts,
                            ConsoleCharset charset);

// -range's lines for the score `name` measured as `measured`, one a part
// ("song.musicxml P1 "Voice": D4–G5, sounding D4–G5, D major, 62 notes"),
// with the amount `request`'s -fit would choose on the melody's line; as a
// JSON object a line with `json`.
std::string rangeLines(const std::string& name, const MeasuredScore& measured,
                       const RunRequest& request, ConsoleCharset charset, bool json);

}  // namespace notavo

#endif  // NOTAVO_CLI_MEASURE_REPORT_H_
