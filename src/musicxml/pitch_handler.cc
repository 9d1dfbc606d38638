#include "musicxml/pitch_handler.h"

#include "musicxml/messages.h"
#include "musicxml/pitch_words.h"
#include "stream/byte_words.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kPitchLine = "        <pitch>";
constexpr std::size_t kStepTagSize = 6;  // "<step>"

// The content of an element without surrounding white space.
std::string_view trimmedContent(std::string_view text, const ElementSpan& span) {
  return trimmed(
      std::string_view(text.data() + span.contentStart, span.contentEnd - span.contentStart));
}

// The physical line of an element that stands alone on it: where it starts,
// where its line feed stands (npos for a last line without one), and where
// the next line starts.
struct LineAround {
  std::size_t start, feed, next;
};

// The line around [start, end) when that is all there is on its line, but
// for blanks before it and blanks and a carriage return behind it.
std::optional<LineAround> lineStoodAlone(std::string_view text, bool textStartsLine,
                                         std::size_t start, std::size_t end) {
  const char* const bytes = text.data();
  const std::optional<std::size_t> lineStart = indentStart(text, start, textStartsLine);
  if (!lineStart) return std::nullopt;
  std::size_t feed = end;
  while (feed < text.size() && (isBlank(bytes[feed]) || bytes[feed] == '\r')) ++feed;
  if (feed == text.size()) return LineAround{*lineStart, std::string_view::npos, feed};
  if (bytes[feed] != '\n') return std::nullopt;
  return LineAround{*lineStart, feed, feed + 1};
}

// The line end of a line: CR LF, LF, or nothing for a last line without one.
std::string_view lineEnding(std::string_view text, const LineAround& line) {
  if (line.feed == std::string_view::npos) return {};
  if (line.feed > line.start && text[line.feed - 1] == '\r') return "\r\n";
  return "\n";
}

// True when `line` is the alter line that would be written: the indentation,
// the element with `value`, the line end.
bool isAlterLine(std::string_view line, std::string_view indent, std::string_view value,
                 std::string_view ending) {
  constexpr std::string_view kOpen = "<alter>", kClose = "</alter>";
  if (line.size() != indent.size() + kOpen.size() + value.size() + kClose.size() + ending.size()) {
    return false;
  }
  if (!line.starts_with(indent) || !line.ends_with(ending)) return false;
  line = line.substr(indent.size(), line.size() - indent.size() - ending.size());
  return line.starts_with(kOpen) && line.ends_with(kClose) &&
         line.substr(kOpen.size(), value.size()) == value;
}

// Spells `written` anew as `move` says into `note`.
std::optional<SpellingFailure> respellAsMoved(const WrittenPitch& written, const PitchMove& move,
                                              RespelledPitch& note) {
  if (!move.interval) return respell(written, move.key, note);
  // A step that is no letter fails as it is read.
  const std::optional<int> letter =
      written.step.size() == 1 ? letterOf(written.step[0]) : std::nullopt;
  // (An alter that cannot be read fails as it is read too.)
  const DecimalAlter alter =
      written.hasAlter ? parseDecimalAlter(written.alter).value_or(DecimalAlter{}) : DecimalAlter{};
  return respellInKey(written, move.interval->of(letter.value_or(0), alter), note);
}

}  // namespace

std::optional<ReadFailure> transposePitch(std::span<char> writable, bool textStartsLine,
                                          const PitchElement& pitch, std::size_t closeStart,
                                          const PitchMove& move, const PitchSinks& sinks,
                                          RespelledPitch& note) {
  const std::string_view text(writable.data(), writable.size());
  if (!pitch.step) return ReadFailure{closeStart, std::string(messages::kNoStep)};
  if (!pitch.octave) return ReadFailure{closeStart, std::string(messages::kNoOctave)};
  const ElementSpan& step = *pitch.step;
  const ElementSpan& octave = *pitch.octave;

  WrittenPitch written{
      trimmedContent(text, step), {}, pitch.alter.has_value(), trimmedContent(text, octave)};
  if (pitch.alter) written.alter = trimmedContent(text, *pitch.alter);
  if (const std::optional<SpellingFailure> failure = respellAsMoved(written, move, note)) {
    const std::size_t at = failure->fault == SpellingFault::kStep     ? step.start
                           : failure->fault == SpellingFault::kAlter  ? pitch.alter->start
                           : failure->fault == SpellingFault::kOctave ? octave.start
                                                                      : pitch.start;
    return ReadFailure{at, failure->reason};
  }
  sinks.range.add(note.pitchNumber);
  if (sinks.traced) appendTraceLine(note, sinks.console);

  // The letter and a one-digit octave keep their length: changed in place.
  ElementEdits edits;
  const std::size_t letterAt = static_cast<std::size_t>(written.step.data() - text.data());
  const std::size_t digitAt = static_cast<std::size_t>(written.octave.data() - text.data());
  const char newLetter = note.newName.letter();
  const char newDigit = static_cast<char>('0' + note.newOctave);
  if (written.octave.size() != 1) edits.add(digitAt, written.octave.size(), {{&newDigit, 1}});

  const std::string& newAlter = note.newAlter;
  const std::optional<LineAround> stepLine =
      lineStoodAlone(text, textStartsLine, step.start, step.end);
  const std::string_view stepEnding = stepLine ? lineEnding(text, *stepLine) : std::string_view();
  if (stepLine) {
    // One tag a line: the old alter goes with its line, a new one is a line of
    // its own below the step, indented with the step line's own bytes. An
    // alter line that already stands there as it would be written stays.
    const std::string_view indent = text.substr(stepLine->start, step.start - stepLine->start);
    const std::string_view ending = stepEnding;
    std::optional<LineAround> oldLine;
    if (pitch.alter)
      oldLine = lineStoodAlone(text, textStartsLine, pitch.alter->start, pitch.alter->end);
    const bool alterStays = oldLine && !newAlter.empty() && oldLine->start == stepLine->next &&
                            isAlterLine(text.substr(oldLine->start, oldLine->next - oldLine->start),
                                        indent, newAlter, ending);
    if (pitch.alter && !alterStays) {
      const ElementSpan& old = *pitch.alter;
      if (oldLine) {
        edits.add(oldLine->start, oldLine->next - oldLine->start, {});
      } else {
        edits.add(old.start, old.end - old.start, {});
      }
    }
    if (!newAlter.empty() && !alterStays) {
      edits.add(stepLine->next, 0, {indent, "<alter>", newAlter, "</alter>", ending});
    }
  } else if (pitch.alter && !newAlter.empty()) {
    const ElementSpan& old = *pitch.alter;
    edits.add(old.contentStart, old.contentEnd - old.contentStart, {newAlter});
  } else if (pitch.alter) {
    edits.add(pitch.alter->start, pitch.alter->end - pitch.alter->start, {});
  } else if (!newAlter.empty()) {
    edits.add(step.end, 0, {"<alter>", newAlter, "</alter>"});
  }

  // A "<pitch>" line of its own is written as eight spaces and the tag; it
  // ends as the step line does. Most are written so already.
  if (const auto line = move.interval
                            ? std::nullopt
                            : lineStoodAlone(text, textStartsLine, pitch.start, pitch.tagEnd)) {
    std::string_view ending = stepEnding;
    if (ending.empty()) ending = lineEnding(text, *line);
    const std::string_view asRead = text.substr(line->start, line->next - line->start);
    if (asRead.size() != kPitchLine.size() + ending.size() || !asRead.starts_with(kPitchLine) ||
        !asRead.ends_with(ending)) {
      edits.add(line->start, line->next - line->start, {kPitchLine, ending});
    }
  }
  // In place first: the other edits copy the bytes before them out.
  writable[letterAt] = newLetter;
  if (written.octave.size() == 1) writable[digitAt] = newDigit;
  if (!sinks.output.apply(writable, edits, sinks.out)) {
    return ReadFailure{pitch.start, std::string(messages::kOverlappingEdits)};
  }
  return std::nullopt;
}

namespace {

// The line below the step of the tidy element `pitch` (its parts counted
// from `start`), after any alter line it has, written as an alter line
// holding `alter` (none when it is empty), indented and ended as the step
// line. False when the edit overlaps what was written before.
[[gnu::always_inline]] inline bool writeAlterLine(std::string_view text, std::size_t start,
                                                  const TidyPitch& pitch, std::string_view alter,
                                                  const PitchSinks& sinks) {
  const std::size_t at = start + pitch.afterStep;
  const std::size_t oldLength = pitch.hasAlter ? pitch.alterLineEnd - pitch.afterStep : 0;
  if (alter.empty()) return sinks.output.replace(text, at, oldLength, {}, sinks.out);
  const std::size_t indentStart = start + pitch.indentStart;
  const std::string_view indent(text.data() + indentStart,
                                start + pitch.letter - kStepTagSize - indentStart);
  return sinks.output.replace(text, at, oldLength,
                              {indent, "<alter>", alter, "</alter>", pitch.crlf ? "\r\n" : "\n"},
                              sinks.out);
}

// The "<pitch>" line of the tidy element `pitch`, whose start tag stands at
// `start`, indented as plain mode writes it: by eight spaces. False when the
// edit overlaps what was written before.
bool indentPitchLine(std::string_view text, std::size_t start, const TidyPitch& pitch,
                     const PitchSinks& sinks) {
  return pitch.eightSpaces || sinks.output.replace(text, start - pitch.pitchIndent,
                                                   pitch.pitchIndent, {"        "}, sinks.out);
}

}  // namespace

TidyOutcome transposeTidyPitch(std::span<char> writable, const TidyPitch& pitch,
                               const PitchMove& move, const PitchSinks& sinks,
                               RespelledPitch* spelled) {
  const std::string_view text(writable.data(), writable.size());
  const std::string_view alter = text.substr(pitch.alterStart, pitch.alterEnd - pitch.alterStart);
  const WrittenPitch written{text.substr(pitch.letter, 1), alter, pitch.hasAlter,
                             text.substr(pitch.digit, 1)};
  RespelledPitch here;
  RespelledPitch& note = spelled ? *spelled : here;
  if (respellAsMoved(written, move, note)) return TidyOutcome::kNotMoved;
  if (sinks.traced) appendTraceLine(note, sinks.console);
  sinks.range.add(note.pitchNumber);
  // The letter and digit in place; an alter line that reads as the new one
  // would stays, any other goes, and a new one is a line of its own below
  // the step, indented as the step is.
  writable[pitch.letter] = note.newName.letter();
  writable[pitch.digit] = static_cast<char>('0' + note.newOctave);
  // Moved by semitones, the "<pitch>" line is indented by eight spaces.
  const std::size_t start = pitch.indentStart - (pitch.crlf ? 9 : 8);
  if (!move.interval && !indentPitchLine(text, start, pitch, sinks)) return TidyOutcome::kOverlap;
  const std::string_view newAlter = note.newAlter;
  if (pitch.hasAlter ? alter == newAlter : newAlter.empty()) return TidyOutcome::kWritten;
  return writeAlterLine(text, 0, pitch, newAlter, sinks) ? TidyOutcome::kWritten
                                                         : TidyOutcome::kOverlap;
}

TidyOutcome writeCompactPitch(std::span<char> writable, const CompactPitch& pitch,
                              const MovedPitch& moved, const PitchSinks& sinks) {
  if (sinks.traced) sinks.console.appendOf32(moved.trace.data(), moved.trace.size());
  sinks.range.add(moved.pitchNumber);
  writable[pitch.letter] = moved.letter;
  writable[pitch.digit] = moved.digit;
  const std::string_view text(writable.data(), writable.size());
  const std::string_view oldAlter(writable.data() + pitch.alterStart,
                                  pitch.alterEnd - pitch.alterStart);
  bool replaced = true;
  if (moved.alter.empty()) {
    if (pitch.hasAlter) {
      replaced =
          sinks.output.replace(text, pitch.alterElementStart,
                               pitch.alterElementEnd - pitch.alterElementStart, {}, sinks.out);
    }
  } else if (!pitch.hasAlter) {
    replaced = moved.sharp
                   ? sinks.output.replace(text, pitch.afterStep, 0, {"<alter>1</alter>"}, sinks.out)
                   : sinks.output.replace(text, pitch.afterStep, 0,
                                          {"<alter>", moved.alter, "</alter>"}, sinks.out);
  } else if (!sameShortText(oldAlter, moved.alter)) {
    replaced =
        sinks.output.replace(text, pitch.alterStart, oldAlter.size(), {moved.alter}, sinks.out);
  }
  return replaced ? TidyOutcome::kWritten : TidyOutcome::kOverlap;
}

namespace {

// The trace line, the range, the letter and the digit of a pitch already
// moved, in an element laid out as `layout` with its start tag at `start`.
[[gnu::always_inline]] inline void writeMovedParts(std::span<char> writable, std::size_t start,
                                                   const TidyPitch& pitch, const MovedPitch& moved,
                                                   const PitchSinks& sinks) {
  if (sinks.traced) sinks.console.appendOf32(moved.trace.data(), moved.trace.size());
  sinks.range.add(moved.pitchNumber);
  writable[start + pitch.letter] = moved.letter;
  writable[start + pitch.digit] = moved.digit;
}

}  // namespace

TidyOutcome writeMovedPitch(std::span<char> writable, std::size_t start, const KeptLayout& layout,
                            const MovedPitch& moved, const PitchSinks& sinks) {
  const TidyPitch& pitch = layout.pitch;
  writeMovedParts(writable, start, pitch, moved, sinks);
  const std::string_view text(writable.data(), writable.size());
  // An alter line that reads as the new one would is kept.
  const bool alterKept = !layout.alterChanges[moved.sharp];
  const std::size_t at = start + pitch.afterStep;
  const std::size_t oldLength = layout.alterLineLength;
  bool replaced = true;
  if (pitch.eightSpaces) {
    if (!alterKept) {
      replaced = moved.sharp
                     ? sinks.output.replace(text, at, oldLength, {layout.sharp()}, sinks.out)
                     : sinks.output.replace(text, at, oldLength, {}, sinks.out);
    }
  } else {
    // The "<pitch>" line is indented by eight spaces, in the same edit as
    // the alter line where that changes (the lines between copied as they
    // now read).
    const std::size_t from = start - pitch.pitchIndent;
    const std::string_view between(text.data() + start, pitch.afterStep);
    if (alterKept) {
      replaced = sinks.output.replace(text, from, pitch.pitchIndent, {"        "}, sinks.out);
    } else if (moved.sharp) {
      replaced = sinks.output.replace(text, from, at + oldLength - from,
                                      {"        ", between, layout.sharp()}, sinks.out);
    } else {
      replaced =
          sinks.output.replace(text, from, at + oldLength - from, {"        ", between}, sinks.out);
    }
  }
  return replaced ? TidyOutcome::kWritten : TidyOutcome::kOverlap;
}

TidyOutcome writeSpelledPitch(std::span<char> writable, std::size_t start, const KeptLayout& layout,
                              const MovedPitch& moved, const PitchSinks& sinks) {
  const TidyPitch& pitch = layout.pitch;
  writeMovedParts(writable, start, pitch, moved, sinks);
  const std::string_view text(writable.data(), writable.size());
  // Kept when it reads as the new one would.
  // (Read from this text: within it.)
  const std::string_view oldAlter(text.data() + start + pitch.alterStart,
                                  pitch.alterEnd - pitch.alterStart);
  if (pitch.hasAlter ? !moved.alter.empty() && sameShortText(oldAlter, moved.alter)
                     : moved.alter.empty()) {
    return TidyOutcome::kWritten;
  }
  // The kept layout has the lines of a sharp and a flat made.
  const std::size_t oldLength = pitch.hasAlter ? pitch.alterLineEnd - pitch.afterStep : 0;
  bool replaced = false;
  if (moved.sharp) {
    replaced =
        sinks.output.replace(text, start + pitch.afterStep, oldLength, {layout.sharp()}, sinks.out);
  } else if (sameShortText(moved.alter, "-1")) {
    replaced =
        sinks.output.replace(text, start + pitch.afterStep, oldLength, {layout.flat()}, sinks.out);
  } else {
    replaced = writeAlterLine(text, start, pitch, moved.alter, sinks);
  }
  return replaced ? TidyOutcome::kWritten : TidyOutcome::kOverlap;
}

}  // namespace notavo
