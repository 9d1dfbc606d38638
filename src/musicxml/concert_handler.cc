#include "musicxml/concert_handler.h"

#include <string>
#include <vector>

#include "music/numbers.h"
#include "musicxml/interval_elements.h"
#include "musicxml/messages.h"
#include "stream/byte_words.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// The children's bytes, each on a line of its own indented by `indent`
// where the layout has lines (`eol` not empty), else side by side.
std::string childLines(std::string_view text, const std::vector<const Child*>& children,
                       std::string_view eol, std::string_view indent) {
  std::string lines;
  for (const Child* child : children) {
    if (!eol.empty()) lines.append(eol).append(indent);
    lines.append(text.substr(child->start, child->end - child->start));
  }
  return lines;
}

// -concert: a <transpose> gives its interval to a <for-part>.
void toConcert(std::string_view text, const IntervalElement& element, EditList& edits) {
  std::vector<const Child*> moved, kept;
  for (const Child& child : element.children) {
    (child.name == "diatonic" || child.name == "chromatic" ? moved : kept).push_back(&child);
  }
  const std::optional<std::string_view> indent = indentOf(text, element.start);
  const std::optional<std::string_view> childIndent =
      element.children.empty() ? std::nullopt : indentOf(text, element.children.front().start);
  const bool lines = indent && childIndent;
  const std::string_view eol = lines ? lineEndAfter(text, element.start) : "";
  const std::string outer = lines ? std::string(*indent) : std::string();
  const std::string inner = lines ? std::string(*childIndent) : std::string();
  // One level deeper: the step from the element's indentation to its
  // children's.
  const std::string deeper =
      inner + (inner.size() > outer.size() ? inner.substr(outer.size()) : std::string("  "));
  std::string forPart = "<for-part" + numberAttribute(element) + ">";
  if (lines) forPart.append(eol).append(inner);
  forPart += "<part-transpose>";
  forPart += childLines(text, moved, eol, deeper);
  if (!childNamed(element, "chromatic")) {
    // A part transposition always names its semitones.
    if (lines) forPart.append(eol).append(deeper);
    forPart += "<chromatic>0</chromatic>";
  }
  if (lines) forPart.append(eol).append(inner);
  forPart += "</part-transpose>";
  if (lines) forPart.append(eol).append(outer);
  forPart += "</for-part>";
  if (kept.empty()) {
    edits.add(element.start, element.end - element.start, forPart);
    return;
  }
  // An octave transposition stays written: the <transpose> keeps it.
  for (const Child* child : moved) takeOut(text, child->start, child->end, edits);
  edits.add(element.end, 0, std::string(eol) + outer + forPart);
}

// -written: a <for-part> gives its interval back to a <transpose>: the one
// with only an octave on the same staff (`octave`) where there is one.
void toWritten(std::string_view text, const IntervalElement& element, const IntervalElement* octave,
               EditList& edits) {
  std::vector<const Child*> children;
  for (const Child& child : element.children) children.push_back(&child);
  if (octave) {
    std::vector<const Child*> moved;
    for (const Child* child : children) {
      if (child->name == "diatonic" || child->name == "chromatic") moved.push_back(child);
    }
    const std::optional<std::string_view> indent =
        octave->children.empty() ? std::nullopt : indentOf(text, octave->children.front().start);
    const std::string_view eol = indent ? lineEndAfter(text, octave->start) : "";
    edits.add(octave->startTagEnd, 0,
              childLines(text, moved, eol, indent ? *indent : std::string_view()));
    takeOut(text, element.start, element.end, edits);
    return;
  }
  const std::optional<std::string_view> indent = indentOf(text, element.start);
  const std::optional<std::string_view> inner =
      element.childrenStart ? indentOf(text, element.childrenStart) : std::nullopt;
  const bool lines = indent && inner;
  const std::string_view eol = lines ? lineEndAfter(text, element.start) : "";
  std::string transpose = "<transpose" + numberAttribute(element) + ">";
  transpose += childLines(text, children, eol, lines ? *inner : std::string_view());
  if (lines) transpose.append(eol).append(*indent);
  transpose += "</transpose>";
  edits.add(element.start, element.end - element.start, transpose);
}

}  // namespace

std::optional<ReadFailure> rewriteConcertElements(const HeldElement& held, PartState& state,
                                                  EditList& edits) {
  const auto& [text, start, end] = held;
  PartContext& keys = state.keys;
  ConcertMarks& marks = state.concert;
  const PitchChange change = keys.change();
  const std::vector<IntervalElement> elements = intervalElementsOf(text, start, end);
  for (const IntervalElement& element : elements) {
    if (element.forPart != (change == PitchChange::kToWritten)) continue;
    bool bad = false;
    const std::optional<std::int64_t> diatonic = valueOf(element, "diatonic", bad);
    const std::optional<std::int64_t> chromatic = valueOf(element, "chromatic", bad);
    if (bad || !diatonic || !chromatic) {
      return ReadFailure{element.start, std::string(messages::kBadTranspose)};
    }
    if (element.forPart && element.hasPartClef) {
      return ReadFailure{element.start, std::string(messages::kPartClefCannotGoBack)};
    }
    const int staff = staffOf(element);
    if (*diatonic == 0 && *chromatic == 0) {
      // An instrument at concert pitch from here on: nothing to take out.
      keys.onShift(SpelledInterval{}, staff);
      continue;
    }
    marks.moved = true;
    if (change == PitchChange::kToConcert) {
      keys.onShift(SpelledInterval{*diatonic, *chromatic}, staff);
      toConcert(text, element, edits);
      continue;
    }
    keys.onShift(SpelledInterval{-*diatonic, -*chromatic}, staff);
    // A <transpose> left with only its octave takes the interval back.
    const IntervalElement* octave = nullptr;
    for (const IntervalElement& other : elements) {
      if (!other.forPart && staffOf(other) == staff && !childNamed(other, "diatonic") &&
          !childNamed(other, "chromatic")) {
        octave = &other;
      }
    }
    toWritten(text, element, octave, edits);
  }
  return std::nullopt;
}

void rewriteDefaults(const HeldElement& held, PartState& state, EditList& edits) {
  const auto& [text, start, heldEnd] = held;
  const PitchChange change = state.keys.change();
  ConcertMarks& marks = state.concert;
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
    if (text[*tagClose - 2] != '/') {
      const std::size_t close = text.substr(0, end).find("</concert-score>", *tagClose);
      if (close == std::string_view::npos) return;
      markEnd = close + std::string_view("</concert-score>").size();
    }
    // Defaults that held nothing else go with it.
    const std::optional<std::size_t> startTagEnd = tagEnd(text.substr(0, end), start);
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
    if (scalingTagEnd && text[*scalingTagEnd - 2] == '/') {
      at = *scalingTagEnd;
    } else if (close != std::string_view::npos) {
      at = close + kScalingEnd.size();
    }
  }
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
    const std::optional<std::string_view> indent = indentOf(text, start);
    std::string defaults = "<defaults>";
    if (indent) {
      const std::string_view eol = lineEndAfter(text, start);
      const std::string step = !indent->empty() && indent->front() == '\t' ? "\t" : "  ";
      defaults.append(eol).append(*indent).append(step).append("<concert-score/>");
      defaults.append(eol).append(*indent).append("</defaults>").append(eol).append(*indent);
    } else {
      defaults += "<concert-score/></defaults>";
    }
    edits.add(start, 0, defaults);
    marks.defaultsSeen = true;
  }
  if (partList) marks.headerDone = true;
}

}  // namespace notavo
