/*
 * Turns the head of a score by adding edits at offsets into the held text, which itself stays as
 * it is. The marks in state.concert link the steps: rewriteDefaults notes that the score has
 * defaults, and beforeCreditsOrParts makes new ones only when none were seen and the part list has
 * not passed. raiseVersion uses no such state and works from the held tag alone.
 */
#include "musicxml/concert_head.h"

#include <string>

#include "music/numbers.h"
#include "musicxml/interval_elements.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

// Any change but kToWritten puts the mark in, so callers keep kNone away.
void rewriteDefaults(const HeldElement& held, PartState& state, EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, heldEnd = held.end;
  const PitchChange change = state.keys.change();
  ConcertMarks& marks = state.concert;
  // Set ahead of every return: defaults left unedited must still keep beforeCreditsOrParts from
  // adding a second element.
  marks.defaultsSeen = true;
  // Held with the line end behind it, which goes with it.
  std::size_t end = heldEnd;
  while (end > start && isXmlSpace(text[end - 1])) --end;
  const std::string_view element = text.substr(start, end - start);
  const std::size_t mark = element.find("<concert-score");
  if (change == PitchChange::kToWritten) {
    if (mark == std::string_view::npos) return;
    const std::size_t at = start + mark;
    const std::optional<std::size_t> tagClose = tagEnd(text.substr(0, end), at);
    if (!tagClose) return;
    std::size_t markEnd = *tagClose;
    // tagEnd gives the place behind '>', so two back is the '/' of an empty element.
    if (text[*tagClose - 2] != '/') {
      const std::size_t close = text.substr(0, end).find("</concert-score>", *tagClose);
      if (close == std::string_view::npos) return;
      markEnd = close + std::string_view("</concert-score>").size();
    }
    // Defaults that held nothing else go with it.
    const std::optional<std::size_t> startTagEnd = tagEnd(text.substr(0, end), start);
    // The last '<' opens the end tag. In "<defaults><concert-score/></defaults>" the mark is [10,
    // 26) and closeStart is 26, so nothing lies on either side and the whole element goes.
    const std::size_t closeStart = text.rfind('<', end - 1);
    if (startTagEnd && closeStart >= markEnd && *startTagEnd <= at &&
        trimmed(text.substr(*startTagEnd, at - *startTagEnd)).empty() &&
        trimmed(text.substr(markEnd, closeStart - markEnd)).empty()) {
      takeOut(text, start, end, edits);
      return;
    }
    takeOut(text, at, markEnd, edits);
    return;
  }
  if (mark != std::string_view::npos) return;
  const std::optional<std::size_t> startTagEnd = tagEnd(text.substr(0, end), start);
  if (!startTagEnd) return;
  // "<defaults/>" ends at 11; its "/>" at 9 gives way to the '>', the mark and an end tag.
  if (text[*startTagEnd - 2] == '/') {
    edits.add(*startTagEnd - 2, 2, "><concert-score/></defaults>");
    return;
  }
  // Behind <scaling>, which comes first, else first.
  std::size_t at = *startTagEnd;
  if (const std::size_t scaling = element.find("<scaling"); scaling != std::string_view::npos) {
    const std::optional<std::size_t> scalingTagEnd = tagEnd(text.substr(0, end), start + scaling);
    constexpr std::string_view kScalingEnd = "</scaling>";
    const std::size_t close = text.substr(0, end).find(kScalingEnd, start + scaling);
    // If neither end of the scaling is found, the mark stays first.
    if (scalingTagEnd && text[*scalingTagEnd - 2] == '/') {
      at = *scalingTagEnd;
    } else if (close != std::string_view::npos) {
      at = close + kScalingEnd.size();
    }
  }
  // The first tag inside lends its indent; without one the mark goes in with no line of its own.
  const std::size_t next = text.find('<', *startTagEnd);
  const std::optional<std::string_view> indent = next < end ? indentOf(text, next) : std::nullopt;
  std::string line;
  if (indent) line.append(lineEndAfter(text, start)).append(*indent);
  edits.add(at, 0, line + "<concert-score/>");
}

void beforeCreditsOrParts(const HeldElement& held, PartState& state, EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start;
  const PitchChange change = state.keys.change();
  ConcertMarks& marks = state.concert;
  const bool partList = text.substr(start).starts_with("<part-list");
  if (change == PitchChange::kToConcert && !marks.defaultsSeen && !marks.headerDone) {
    // Where the schema puts <defaults>: before the credits and the part list.
    // Blanks alone before it on its line, as far as the text shows.
    const std::optional<std::size_t> lineStart = indentStart(text, start, held.textStartsLine);
    const std::optional<std::string_view> indent =
        lineStart ? std::optional(text.substr(*lineStart, start - *lineStart)) : std::nullopt;
    std::string defaults = "<defaults>";
    if (indent) {
      const std::string_view eol = lineEndAfter(text, start);
      // The text goes in behind the indent already on the line, so "<defaults>" needs none, and
      // the last indent is for the element pushed down.
      const std::string step = !indent->empty() && indent->front() == '\t' ? "\t" : "  ";
      defaults.append(eol).append(*indent).append(step).append("<concert-score/>");
      defaults.append(eol).append(*indent).append("</defaults>").append(eol).append(*indent);
    } else {
      defaults += "<concert-score/></defaults>";
    }
    edits.add(start, 0, defaults);
    // Keeps the next credit or the part list from adding defaults again.
    marks.defaultsSeen = true;
  }
  if (partList) marks.headerDone = true;
}

namespace {

// True when `version` ("3.1", "2.0") names a version before 4.
bool before4(std::string_view version) {
  // Only the leading digits count, compared as a number: "3.1" gives 3, while "10.0" gives 10 and
  // is not before 4.
  std::size_t digits = 0;
  while (digits < version.size() && version[digits] >= '0' && version[digits] <= '9') ++digits;
  const std::optional<std::int64_t> major = parseWholeNumber(version.substr(0, digits));
  return major && *major < 4;
}

}  // namespace

void raiseVersion(const HeldElement& held, EditList& edits) {
  const std::string_view tag = held.text.substr(held.start, held.end - held.start);
  if (tag.starts_with("<!")) {
    // "-//Recordare//DTD MusicXML 3.1 Partwise//EN"
    constexpr std::string_view kName = "MusicXML ";
    const std::size_t name = tag.find(kName);
    if (name == std::string_view::npos) return;
    const std::size_t at = name + kName.size();
    const std::size_t stop = tag.find_first_of(" /\"", at);
    if (stop == std::string_view::npos || !before4(tag.substr(at, stop - at))) return;
    edits.add(held.start + at, stop - at, "4.0");
    return;
  }
  const std::optional<Tag> open = TagWalker(held.text.substr(0, held.end), held.start).next();
  if (!open) return;
  const std::optional<AttributeValue> version = attributeOf(open->attributes, "version");
  if (!version) {
    // One for the '<' plus the name: in "<score-partwise>" the attribute goes in at 15, before the
    // '>'.
    edits.add(held.start + 1 + open->name.size(), 0, " version=\"4.0\"");
    return;
  }
  if (!before4(version->value)) return;
  // The value is a view into held.text, so the pointer distance is its offset. The quotes around
  // it, single or double, stay.
  edits.add(static_cast<std::size_t>(version->value.data() - held.text.data()),
            version->value.size(), "4.0");
}

}  // namespace notavo
