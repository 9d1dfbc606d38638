// The trace's own texts, and why a score cannot be transposed (plain ASCII;
// shown with the line, "song.musicxml:12").
#ifndef NOTAVO_MUSICXML_MESSAGES_H_
#define NOTAVO_MUSICXML_MESSAGES_H_

#include <string>
#include <string_view>

#include "music/messages.h"

namespace notavo::messages {

// "----- measure %d ------\n"
inline constexpr std::string_view kMeasureBannerStart = "----- measure ";
// Begins with a blank and ends the line itself, so the measure number goes between the two halves
// with nothing added.
inline constexpr std::string_view kMeasureBannerEnd = " ------\n";
// "--- RANGE ---\n"
inline constexpr std::string_view kRangeHeading = "--- RANGE ---\n";
// Scores that cannot be transposed; shown with the line, "song.musicxml:12".
inline constexpr std::string_view kPitchTooLong = "a <pitch> element runs on for more than 64 KiB";
inline constexpr std::string_view kEndsInsidePitch = "the score ends inside a <pitch> element";
// This and the next two constructs end only at their own closing mark, not at the next '>'. Where
// that mark is left out, the rest of the score counts as their content until the text runs out.
inline constexpr std::string_view kEndsInsideComment = "the score ends inside a comment";
inline constexpr std::string_view kEndsInsideCData = "the score ends inside a CDATA section";
inline constexpr std::string_view kEndsInsideInstruction =
    "the score ends inside a processing instruction";
inline constexpr std::string_view kTextInsidePitch = "text inside a <pitch> element";
// The self-closed form lacks both children at once, so it has a text of its own; kNoStep and
// kNoOctave each name a single missing child.
inline constexpr std::string_view kEmptyPitch =
    "an empty <pitch/> element has no step and no octave";
inline constexpr std::string_view kNoStep = "a <pitch> element without a <step>";
inline constexpr std::string_view kNoOctave = "a <pitch> element without an <octave>";
inline constexpr std::string_view kOverlappingEdits = "internal error: overlapping edits";
// A minus sign is no error here: flats count downwards, so -5 is a key of five flats.
inline constexpr std::string_view kBadFifths = "the fifths of a key are not a whole number";
inline constexpr std::string_view kBadTranspose =
    "the diatonic or chromatic steps of a transposition are not a whole number";
inline constexpr std::string_view kPartClefCannotGoBack =
    "a <for-part> with a <part-clef> cannot be turned back to written pitch: its clef would be "
    "lost";
// This text and the next belong to opposite directions: going to concert pitch needs a <transpose>
// to undo, going back to written pitch needs a <for-part> to restore.
inline constexpr std::string_view kNothingToConcert =
    "nothing to move: no part is written for a transposing instrument (<transpose>)";
inline constexpr std::string_view kNothingToWritten =
    "nothing to move: no part has a concert-pitch transposition to put back (<for-part>)";
inline constexpr std::string_view kBadKeyStep = "a <key-step> is not a letter from A to G";
inline constexpr std::string_view kBadKeyAlter = "a <key-alter> is not a number of semitones";
inline constexpr std::string_view kBadChordStep = "a chord's step is not a letter from A to G";
inline constexpr std::string_view kBadChordAlter = "a chord's alter is not a number of semitones";
// rewriteFret returns this with the fret's offset when parseWholeNumber cannot read the fret.
inline constexpr std::string_view kBadFret = "a <fret> or <string> is not a whole number";
inline constexpr std::string_view kChordTextDropped =
    "warning: a chord's printed name (text) cannot be read, so it is dropped and the moved "
    "step is printed";
// A warning, not a failure: rewriteFret stores it in the part state and goes on, and only while no
// other warning is held there. The "warning: " prefix is part of the text.
inline constexpr std::string_view kFretLeftAsWritten =
    "warning: a <fret> off a tablature staff would fall below 0 and is left as written";
inline constexpr std::string_view kAttributesTooFarFromMeasureStart =
    "warning: a key or <transpose> written after a <backup> stands more than 32 KiB past its "
    "measure's start, so the notes before it in the file keep the key and interval before it";
// Returned when a moved fret falls below 0 and no string is tuned at or below the new pitch, as
// for the open low E of a guitar moved down a semitone.
inline constexpr std::string_view kNoStringForFret =
    "no string of the tablature staff's tuning can hold this note";
inline constexpr std::string_view kEndsInsideElement = "the score ends inside an element";
inline constexpr std::string_view kElementTooLong =
    "an element to be rewritten runs on for more than 64 KiB";
inline constexpr std::string_view kNoteTooLong =
    "a <note> whose staff decides its spelling runs on for more than 64 KiB";
// The texts from here on hold a name read from the score, so each is built when needed and
// returned as an owned string. The constants above view literals and stay valid for the whole run.
inline std::string malformedTag(std::string_view tag) {
  return withName("a malformed <", tag, "> tag");
}
// Takes the bare name: the slash and the brackets are added here, so "step" must not come as
// "/step".
inline std::string endTagWithoutStart(std::string_view name) {
  return withName("</", name, "> inside a <pitch> element without its start tag");
}
inline std::string elementInsidePitch(std::string_view name) {
  return withName("<", name, "> inside a <pitch> element");
}
inline std::string secondElement(std::string_view name) {
  return withName("a second <", name, "> in one <pitch> element");
}
inline std::string emptyElement(std::string_view name) {
  return withName("an empty <", name, "/> element");
}
inline std::string markupInside(std::string_view name) {
  return withName("markup inside <", name, ">");
}

}  // namespace notavo::messages

#endif  // NOTAVO_MUSICXML_MESSAGES_H_
