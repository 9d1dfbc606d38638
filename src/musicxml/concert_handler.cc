#include "musicxml/concert_handler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "music/numbers.h"
#include "musicxml/interval_elements.h"
#include "musicxml/messages.h"
#include "stream/byte_words.h"
#include "stream/tag_set_search.h"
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

// The offset of a child's content in `text`.
std::size_t contentAt(std::string_view text, const Child& child) {
  return static_cast<std::size_t>(child.content.data() - text.data());
}

// True when `element` is a <transpose> that moves no pitch class: its
// <diatonic> and <chromatic> are 0 or missing (an octave, or nothing).
bool octaveOnly(const IntervalElement& element) {
  if (element.forPart) return false;
  bool bad = false;
  const std::optional<std::int64_t> diatonic = valueOf(element, "diatonic", bad);
  const std::optional<std::int64_t> chromatic = valueOf(element, "chromatic", bad);
  return !bad && diatonic == 0 && chromatic == 0;
}

// True when `element` holds more than its interval: an <octave-change> or
// a <double>, which stay written in a concert score.
bool keepsOctave(const IntervalElement& element) {
  return std::any_of(element.children.begin(), element.children.end(), [](const Child& child) {
    return child.name != "diatonic" && child.name != "chromatic";
  });
}

// -concert: the <for-part> that takes a <transpose>'s interval, laid out as
// the <transpose> was.
std::string forPartOf(std::string_view text, const IntervalElement& element) {
  std::vector<const Child*> moved;
  for (const Child& child : element.children) {
    if (child.name == "diatonic" || child.name == "chromatic") moved.push_back(&child);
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
  return forPart;
}

// -concert, where the <transpose> keeps an octave: its interval reads 0
// (the schema wants a <chromatic> before the octave).
void keepOctave(std::string_view text, const IntervalElement& element, EditList& edits) {
  for (const Child& child : element.children) {
    if (child.name == "diatonic" || child.name == "chromatic") {
      edits.add(contentAt(text, child), child.content.size(), "0");
    }
  }
  if (childNamed(element, "chromatic")) return;
  // Before the first child that is not a <diatonic>, on a line of its own
  // where the children have lines.
  const Child* before = nullptr;
  for (const Child& child : element.children) {
    if (child.name != "diatonic") {
      before = &child;
      break;
    }
  }
  if (!before) return;
  const std::optional<std::string_view> indent = indentOf(text, before->start);
  std::string chromatic = "<chromatic>0</chromatic>";
  if (indent) chromatic.append(lineEndAfter(text, before->start)).append(*indent);
  edits.add(before->start, 0, chromatic);
}

// -written: a <for-part> gives its interval back to a <transpose>: the one
// that kept only an octave on the same staff (`octave`) where there is one.
// `takeItOut`: the <for-part> goes (else the <attributes> around it goes
// whole, and the caller takes it out).
void toWritten(std::string_view text, const IntervalElement& element, const IntervalElement* octave,
               bool takeItOut, EditList& edits) {
  std::vector<const Child*> children;
  for (const Child& child : element.children) children.push_back(&child);
  if (octave) {
    std::vector<const Child*> added;
    for (const Child* child : children) {
      if (child->name != "diatonic" && child->name != "chromatic") continue;
      // The 0 the octave's <transpose> holds in its place takes the value.
      if (const Child* zero = childNamed(*octave, child->name)) {
        edits.add(zero->start, zero->end - zero->start,
                  std::string(text.substr(child->start, child->end - child->start)));
      } else if (!(child->name == "chromatic" && child->content == "0")) {
        added.push_back(child);
      }
    }
    if (!added.empty()) {
      const std::optional<std::string_view> indent =
          octave->children.empty() ? std::nullopt : indentOf(text, octave->children.front().start);
      const std::string_view eol = indent ? lineEndAfter(text, octave->start) : "";
      edits.add(octave->startTagEnd, 0,
                childLines(text, added, eol, indent ? *indent : std::string_view()));
    }
    if (takeItOut) takeOut(text, element.start, element.end, edits);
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

// The <transpose> of `elements` that keeps only an octave on `staff`; null
// where there is none.
const IntervalElement* octaveOfStaff(const std::vector<IntervalElement>& elements, int staff) {
  const IntervalElement* octave = nullptr;
  for (const IntervalElement& other : elements) {
    if (staffOf(other) == staff && octaveOnly(other)) octave = &other;
  }
  return octave;
}

// The <attributes> of their own behind the one at text[start, …) that the
// <for-part>s `forParts` go into, laid out as the <transpose> `first` is, a
// level out: from the lines inside the held element, which are there
// however the score arrived.
std::string attributesOfForParts(std::string_view text, std::size_t start,
                                 const IntervalElement& first,
                                 const std::vector<std::string>& forParts) {
  const std::optional<std::string_view> inner = indentOf(text, first.start);
  const std::optional<std::string_view> childIndent =
      first.children.empty() ? std::nullopt : indentOf(text, first.children.front().start);
  std::optional<std::string_view> indent;
  if (inner && childIndent && childIndent->size() > inner->size() &&
      childIndent->starts_with(*inner)) {
    const std::string_view step = childIndent->substr(inner->size());
    if (inner->ends_with(step)) indent = inner->substr(0, inner->size() - step.size());
  }
  const bool lines = indent && inner;
  const std::string_view eol = lines ? lineEndAfter(text, start) : "";
  std::string attributes;
  if (lines) attributes.append(eol).append(*indent);
  attributes += "<attributes>";
  for (const std::string& forPart : forParts) {
    if (lines) attributes.append(eol).append(*inner);
    attributes += forPart;
  }
  if (lines) attributes.append(eol).append(*indent);
  attributes += "</attributes>";
  return attributes;
}

// Where a second <attributes> starts in text[start, end), held with the
// first for its <for-part>s (-written); npos when the text holds one.
std::size_t secondAttributes(std::string_view text, std::size_t start, std::size_t end) {
  constexpr std::string_view kTag = "<attributes";
  const std::size_t at = text.substr(0, end).find(kTag, start + 1);
  if (at == std::string_view::npos || at + kTag.size() >= end ||
      !isNameEnd(text[at + kTag.size()])) {
    return std::string_view::npos;
  }
  return at;
}

// True when the <attributes> at `start` (ending at `end`) holds nothing but
// the <for-part>s of `elements` that stand in it.
bool holdsOnlyForParts(std::string_view text, std::size_t start, std::size_t end,
                       const std::vector<IntervalElement>& elements) {
  const std::optional<std::size_t> startTagEnd = tagEnd(text.substr(0, end), start);
  const std::size_t closeStart = text.rfind('<', end - 1);
  if (!startTagEnd || closeStart < *startTagEnd) return false;
  std::size_t from = *startTagEnd;
  for (const IntervalElement& element : elements) {
    if (element.start < from || element.end > closeStart) continue;
    if (!element.forPart || !trimmed(text.substr(from, element.start - from)).empty()) return false;
    from = element.end;
  }
  return trimmed(text.substr(from, closeStart - from)).empty();
}

}  // namespace

std::optional<ReadFailure> rewriteConcertElements(const HeldElement& held, PartState& state,
                                                  EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  PartContext& keys = state.keys;
  ConcertMarks& marks = state.concert;
  const PitchChange change = keys.change();
  const std::vector<IntervalElement> elements = intervalElementsOf(text, start, end);
  // Where a <transpose> stays in the <attributes> (with its octave), the
  // <for-part>s go into an <attributes> of their own behind it: the schema
  // allows one kind or the other in one.
  const bool transposeStays =
      change == PitchChange::kToConcert &&
      std::any_of(elements.begin(), elements.end(), [](const IntervalElement& element) {
        return !element.forPart && (octaveOnly(element) || keepsOctave(element));
      });
  // -written: the <attributes> of <for-part>s held behind the first.
  const std::size_t second = change == PitchChange::kToWritten ? secondAttributes(text, start, end)
                                                               : std::string_view::npos;
  const bool secondGoes =
      second != std::string_view::npos && holdsOnlyForParts(text, second, end, elements);
  std::vector<std::string> forParts;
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
      if (!transposeStays) {
        edits.add(element.start, element.end - element.start, forPartOf(text, element));
        continue;
      }
      // A <transpose> left with nothing else goes.
      if (keepsOctave(element)) {
        keepOctave(text, element, edits);
      } else {
        takeOut(text, element.start, element.end, edits);
      }
      forParts.push_back(forPartOf(text, element));
      continue;
    }
    keys.onShift(SpelledInterval{-*diatonic, -*chromatic}, staff);
    // A <transpose> left with only its octave takes the interval back.
    const IntervalElement* octave = octaveOfStaff(elements, staff);
    const bool inSecond = second != std::string_view::npos && element.start > second;
    toWritten(text, element, octave, !(inSecond && secondGoes && octave), edits);
  }
  if (secondGoes) {
    // Every <for-part> behind found its <transpose>: the <attributes> that
    // held them goes, with the blanks before it.
    bool allMerged = true;
    for (const IntervalElement& element : elements) {
      if (!element.forPart || element.start < second) continue;
      allMerged = allMerged && octaveOfStaff(elements, staffOf(element)) != nullptr;
    }
    if (allMerged) {
      std::size_t from = second;
      while (from > start && isXmlSpace(text[from - 1])) --from;
      edits.add(from, end - from, {});
    }
  }
  if (!forParts.empty()) {
    edits.add(end, 0, attributesOfForParts(text, start, elements.front(), forParts));
  }
  return std::nullopt;
}

void noteTransposes(const HeldElement& held, PartState& state) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  // Most attributes hold none: a search for the tags that start with 't'
  // (a <time> at most besides), within the element, tells.
  static const TagSet kT("t");
  const std::string_view element = text.substr(0, end);
  bool found = false;
  for (std::size_t at = findTagStartingWith(element, start, kT);
       at != std::string_view::npos && !found; at = findTagStartingWith(element, at + 1, kT)) {
    found = element.substr(at + 1).starts_with("transpose");
  }
  if (!found) return;
  for (const IntervalElement& transpose : intervalElementsOf(text, start, end)) {
    if (transpose.forPart) continue;
    bool bad = false;
    const SpelledInterval toSound{valueOf(transpose, "diatonic", bad).value_or(0),
                                  valueOf(transpose, "chromatic", bad).value_or(0)};
    state.keys.onTranspose(!octaveOnly(transpose), bad ? 0 : toSound.fifths(), staffOf(transpose));
  }
}

}  // namespace notavo
