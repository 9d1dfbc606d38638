#include "musicxml/trace.h"

#include <charconv>
#include <span>
#include <string>

#include "music/note_table.h"
#include "musicxml/messages.h"

namespace notavo {

namespace {

// The longest trace line: a pitch number of up to 11 bytes and the rest.
constexpr std::size_t kLongestTraceLine = 48;

// A note name (a letter and up to two more bytes) padded to two, written at
// `at`; gives where the next byte goes.
std::size_t appendPadded(std::span<char> line, std::size_t at, const NoteName& name) {
  if (name.bytes[0] == '\0') {
    line[at++] = ' ';
    line[at++] = ' ';
    return at;
  }
  line[at++] = name.bytes[0];
  if (name.bytes[1] == '\0') {
    line[at++] = ' ';
    return at;
  }
  line[at++] = name.bytes[1];
  if (name.bytes[2] != '\0') line[at++] = name.bytes[2];
  return at;
}

// A pitch number written at `at`; gives where the next byte goes. Nearly all
// have two digits.
std::size_t appendNumber(std::span<char> line, std::size_t at, int number) {
  if (number >= 10 && number < 100) {
    line[at++] = static_cast<char>('0' + number / 10);
    line[at++] = static_cast<char>('0' + number % 10);
    return at;
  }
  const char* const start = line.data() + at;
  return at + static_cast<std::size_t>(
                  std::to_chars(line.data() + at, line.data() + line.size(), number).ptr - start);
}

void appendEnd(int pitch, OutputBuffer& console) {
  console.append(std::to_string(floorDiv(pitch, kSemitonesPerOctave)));
  console.push_back(' ');
  console.append(noteNameAt(pitch).text());
  console.push_back(' ');
  console.append(std::to_string(pitch));
}
}  // namespace

void appendTraceLine(const RespelledPitch& pitch, OutputBuffer& console) {
  // Put together right in the console's buffer.
  const std::span<char> trace = console.room(kLongestTraceLine);
  std::size_t used = 0;
  trace[used++] = '(';
  used = appendNumber(trace, used, pitch.pitchNumber);
  // The names: one to three bytes each, padded to two.
  trace[used++] = ')';
  trace[used++] = ' ';
  trace[used++] = static_cast<char>('0' + pitch.oldOctave);
  trace[used++] = ' ';
  used = appendPadded(trace, used, pitch.oldName);
  trace[used++] = ' ';
  trace[used++] = '-';
  trace[used++] = ' ';
  trace[used++] = static_cast<char>('0' + pitch.newOctave);
  trace[used++] = ' ';
  used = appendPadded(trace, used, pitch.newName);
  trace[used++] = '\n';
  console.countIn(used);
}

void printRangeReport(int lowestPitch, int highestPitch, OutputBuffer& console) {
  console.append(messages::kRangeHeading);
  appendEnd(lowestPitch, console);
  console.append(" - ");
  appendEnd(highestPitch, console);
  console.push_back('\n');
}

}  // namespace notavo
