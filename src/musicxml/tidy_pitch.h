// The pitch elements exporters write, one tag a line, told and read in one
// go: most pitch elements of most scores.
#ifndef NOTAVO_MUSICXML_TIDY_PITCH_H_
#define NOTAVO_MUSICXML_TIDY_PITCH_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace notavo {

// A pitch element written as exporters write it, one tag a line: "<pitch>"
// after a line feed and any indentation (spaces or tabs, of any width, or
// none), then the step, the alter when there is one, and the octave, each
// alone on a line indented alike and ended as the "<pitch>" line is (LF, or
// CR LF), then white space and "</pitch>". The step is one letter, the
// octave one digit, the alter a few bytes without white space. Offsets are
// into the text read.
struct TidyPitch {
  std::size_t pitchIndent = 0;               // the blanks before "<pitch>" on its line
  bool eightSpaces = false;                  // they are eight spaces, as plain mode writes them
  std::size_t indentStart = 0;               // the step line's first byte
  std::size_t letter = 0;                    // the step's letter
  std::size_t afterStep = 0;                 // the first byte of the line below the step
  bool crlf = false;                         // its lines end in CR LF, not LF
  bool hasAlter = false;                     // the alter line, if any, starts at afterStep
  std::size_t alterStart = 0, alterEnd = 0;  // its content
  std::size_t alterLineEnd = 0;              // past its line end
  std::size_t digit = 0;                     // the octave's digit
  std::size_t end = 0;                       // past "</pitch>"
};

// The parts of `pitch`, read with its start tag at `start`, for the same
// bytes with the start tag at `to`.
inline TidyPitch movedTo(const TidyPitch& pitch, std::size_t start, std::size_t to) {
  // Every part stands at or after the start tag.
  const auto move = [&](std::size_t& offset) { offset = offset - start + to; };
  TidyPitch moved = pitch;
  move(moved.indentStart);
  move(moved.letter);
  move(moved.afterStep);
  move(moved.digit);
  move(moved.end);
  if (moved.hasAlter) {
    move(moved.alterStart);
    move(moved.alterEnd);
    move(moved.alterLineEnd);
  }
  return moved;
}

// A pitch element written on one line, as minified scores write it:
// "<pitch><step>C</step><alter>-1</alter><octave>4</octave></pitch>", the
// alter when there is one, with or without blanks (spaces, tabs) between the
// tags. Offsets are into the text read.
struct CompactPitch {
  std::size_t letter = 0;                    // the step's letter
  std::size_t afterStep = 0;                 // past "</step>"
  bool hasAlter = false;                     // an alter element follows the step
  std::size_t alterElementStart = 0;         // its "<alter>"
  std::size_t alterStart = 0, alterEnd = 0;  // its content
  std::size_t alterElementEnd = 0;           // past "</alter>"
  std::size_t digit = 0;                     // the octave's digit
  std::size_t end = 0;                       // past "</pitch>"
};

// The pitch element whose start tag stands at `start`, when it is written on
// one line and ends within `text`; nothing otherwise.
std::optional<CompactPitch> readCompactPitch(std::string_view text, std::size_t start);

// The pitch element whose start tag stands at `start`, when it is written
// tidily and ends within `text` (and the line end before it stands in it);
// nothing otherwise, and then it is read as any other is.
std::optional<TidyPitch> readTidyPitch(std::string_view text, std::size_t start);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_TIDY_PITCH_H_
