// What a pitch element that has been read becomes: the trace line on the
// console, and the edits that respell it in the score while keeping its
// layout.
#ifndef NOTAVO_MUSICXML_PITCH_HANDLER_H_
#define NOTAVO_MUSICXML_PITCH_HANDLER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "music/pitch_speller.h"
#include "musicxml/pitch_memo.h"
#include "musicxml/pitch_reader.h"
#include "musicxml/tidy_layout.h"
#include "musicxml/trace.h"
#include "stream/score_output.h"

namespace notavo {

// How a pitch moves: by `key` semitones, spelled from the sharps-only table;
// or, when `interval` is set, by that spelled interval, with the "<pitch>"
// line left as it was written.
struct PitchMove {
  std::int64_t key = 0;
  const LetterIntervals* interval = nullptr;  // by the letter of the pitch as written
};

// Where a transposed pitch goes: `output` writes the text up to it and its
// new bytes to `out`, its trace line goes to `console` (unless `traced` is
// false: a quiet run shows none), and its pitch is noted in `range`.
struct PitchSinks {
  ScoreOutput& output;
  OutputBuffer& out;
  OutputBuffer& console;
  TracedRange& range;
  bool traced = true;
};

// The pitch element `pitch` of the text, whose end tag starts at `closeStart`,
// moved as `move` says into `note` and written out to `sinks` (`writable` is
// the text, changed in place where an edit keeps the length).
// `textStartsLine` tells whether the byte before the text ends a line (or
// there is none).
//
// The step letter and the octave digit change, and the alter element is
// inserted, removed or given its new value. Where the step stands on a line
// of its own the alter element is a line of its own too, indented like the
// step, and (moved by semitones) a "<pitch>" line of its own is written as
// eight spaces and the tag.
std::optional<ReadFailure> transposePitch(std::span<char> writable, bool textStartsLine,
                                          const PitchElement& pitch, std::size_t closeStart,
                                          const PitchMove& move, const PitchSinks& sinks,
                                          RespelledPitch& note);

// What became of a tidy pitch element: written; left as it was, for it
// cannot be respelled (read as any other, it is named then); or edits that
// overlap what was written before.
enum class TidyOutcome { kWritten, kNotMoved, kOverlap };

// The tidy pitch element `pitch` of the text, moved as `move` says and
// written out to `sinks` exactly as transposePitch writes it, with less work:
// the letter and digit change in place, and the alter line stays, goes, is
// replaced or added below the step with the step line's indentation. The
// pitch is spelled into `spelled` when that is given.
TidyOutcome transposeTidyPitch(std::span<char> writable, const TidyPitch& pitch,
                               const PitchMove& move, const PitchSinks& sinks,
                               RespelledPitch* spelled);

// The same for a pitch already moved by semitones, `moved`, in an element
// laid out as `layout` with its start tag at `start`: what plain mode does
// for most notes.
TidyOutcome writeMovedPitch(std::span<char> writable, std::size_t start, const KeptLayout& layout,
                            const MovedPitch& moved, const PitchSinks& sinks);
// The same for a pitch moved by a spelled interval: the "<pitch>" line
// stays as it is, the alter may be any the memo keeps.
TidyOutcome writeSpelledPitch(std::span<char> writable, std::size_t start, const KeptLayout& layout,
                              const MovedPitch& moved, const PitchSinks& sinks);

// The same for a pitch element written without white space: the letter and
// digit in place, the alter element given its new value, or removed, or put
// behind the step.
TidyOutcome writeCompactPitch(std::span<char> writable, const CompactPitch& pitch,
                              const MovedPitch& moved, const PitchSinks& sinks);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_HANDLER_H_
