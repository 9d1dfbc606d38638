// Reading a <pitch> element out of the bytes of a score: where its step,
// alter and octave elements stand. Nothing here knows about notes.
#ifndef NOTAVO_MUSICXML_PITCH_READER_H_
#define NOTAVO_MUSICXML_PITCH_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// A pitch element holds a step, an alter and an octave: a few dozen bytes.
// One longer than this is not a pitch element, and holding it back would cost
// memory and time for nothing.
inline constexpr std::size_t kLongestPitchElement = 64 * 1024;

// An element inside a pitch: from its '<' to past the '>' of its end tag, and
// its content.
struct ElementSpan {
  std::size_t start = 0, end = 0;
  std::size_t contentStart = 0, contentEnd = 0;
};

// An open pitch element: where its start tag stands and what has been read of
// it so far. Offsets are into the text being read.
struct PitchElement {
  std::size_t start = 0, tagEnd = 0;
  std::optional<ElementSpan> step, alter, octave;
  bool inComment = false;  // a comment inside the element is still open

  // Every offset moved back by `by`, when the bytes before are let go.
  void shiftBack(std::size_t by);
};

enum class ReadResult { kComplete, kNeedMore, kFailed };

// Why and where reading went wrong.
struct ReadFailure {
  std::size_t at = 0;
  std::string reason;
};

// Where a start tag "<pitch" ends, the name having ended at `nameEnd`: white
// space, then '>'. kNeedMore when the text ends first; kFailed for an empty
// element or anything else.
struct StartTag {
  ReadResult result;
  std::size_t end = 0;  // past the '>'
};
StartTag readPitchStartTag(std::string_view text, std::size_t nameEnd, ReadFailure& failure);

// Reads on in the open element `pitch` from `pos` (behind its start tag at
// first) to its end tag. kComplete puts `pos` behind the end tag and
// `closeStart` at its '<'; kNeedMore puts `pos` where reading goes on once
// more text follows (the text may only grow behind); kFailed fills `failure`.
// A plainly written element (white space, then step, alter and octave, each
// at most once, without attributes or markup) is read straight through; any
// other is read a tag at a time, strictly.
ReadResult readPitchElement(std::string_view text, PitchElement& pitch, std::size_t& pos,
                            std::size_t& closeStart, ReadFailure& failure);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_READER_H_
