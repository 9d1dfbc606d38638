#include "musicxml/instrument_handler.h"

#include <string>
#include <string_view>
#include <vector>

#include "music/pitch_range.h"
#include "musicxml/interval_elements.h"
#include "musicxml/messages.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// A name as element text: the markup characters as entities, and ♭ and ♯
// as character references, which read the same in any encoding.
std::string asText(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else {
      escaped += c;
    }
  }
  return withSigns(escaped, SignTexts{"&#x266F;", "&#x266D;"});
}

// The instrument's <transpose>, on one line.
std::string transposeOf(const Instrument& instrument) {
  std::string text = "<transpose>";
  if (instrument.diatonic != 0) {
    text += "<diatonic>" + std::to_string(instrument.diatonic) + "</diatonic>";
  }
  text += "<chromatic>" + std::to_string(instrument.chromatic) + "</chromatic>";
  if (instrument.octaveChange != 0) {
    text += "<octave-change>" + std::to_string(instrument.octaveChange) + "</octave-change>";
  }
  return text + "</transpose>";
}

// Where a <transpose> goes in the <attributes> text[start, end): before
// its first <directive> or <measure-style>, which the schema puts after
// it, else before its end tag; and the start of its first child.
struct Place {
  std::size_t at = 0;
  std::size_t firstChild = 0;
};
Place placeForTranspose(std::string_view text, std::size_t start, std::size_t end) {
  TagWalker walker(text.substr(0, end), start);
  walker.next();  // <attributes>
  Place place{end, 0};
  int depth = 0;
  while (const std::optional<Tag> tag = walker.next()) {
    if (depth == 0 && tag->kind != Tag::Kind::kEnd && place.firstChild == 0) {
      place.firstChild = tag->start;
    }
    if (depth == 0 && tag->kind != Tag::Kind::kEnd &&
        (tag->name == "directive" || tag->name == "measure-style")) {
      place.at = tag->start;
      return place;
    }
    if (tag->kind == Tag::Kind::kStart) ++depth;
    if (tag->kind == Tag::Kind::kEnd) {
      if (depth == 0) {
        place.at = tag->start;
        return place;
      }
      --depth;
    }
  }
  return place;
}

}  // namespace

std::optional<ReadFailure> rewriteForInstrument(const HeldElement& held, PartState& state,
                                                EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  PartContext& keys = state.keys;
  const Instrument* instrument = keys.instrument();
  if (instrument == nullptr) return std::nullopt;
  const bool first = keys.firstAttributesOfInstrument();
  bool placed = !first || !instrument->transposes();
  for (const IntervalElement& element : intervalElementsOf(text, start, end)) {
    if (element.forPart) continue;
    bool bad = false;
    const std::optional<std::int64_t> diatonic = valueOf(element, "diatonic", bad);
    const std::optional<std::int64_t> chromatic = valueOf(element, "chromatic", bad);
    const std::optional<std::int64_t> octaves = valueOf(element, "octave-change", bad);
    if (bad || !diatonic || !chromatic || !octaves) {
      return ReadFailure{element.start, std::string(messages::kBadTranspose)};
    }
    // Its notes come to sounding pitch, then go where the instrument reads.
    keys.onShift(SpelledInterval{*diatonic + 7 * *octaves, *chromatic + 12 * *octaves},
                 staffOf(element));
    if (!placed) {
      edits.add(element.start, element.end - element.start, transposeOf(*instrument));
      placed = true;
    } else {
      takeOut(text, element.start, element.end, edits);
    }
  }
  if (placed) return std::nullopt;
  // On a line of its own where the children stand on lines, else in place.
  const Place place = placeForTranspose(text, start, end);
  const std::optional<std::string_view> childIndent =
      place.firstChild != 0 ? indentOf(text, place.firstChild) : std::nullopt;
  const std::optional<std::string_view> atIndent = indentOf(text, place.at);
  if (childIndent && atIndent) {
    edits.add(place.at - atIndent->size(), 0,
              std::string(*childIndent) + transposeOf(*instrument) +
                  std::string(lineEndAfter(text, start)));
  } else {
    edits.add(place.at, 0, transposeOf(*instrument));
  }
  return std::nullopt;
}

std::string attributesBeforeNote(std::string_view text, std::size_t at,
                                 const Instrument& instrument) {
  std::string before = "<attributes>" + transposeOf(instrument) + "</attributes>";
  std::size_t lineStart = at;
  while (lineStart > 0 && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t')) {
    --lineStart;
  }
  if (lineStart == 0 || text[lineStart - 1] != '\n') return before;
  // On a line of its own: the note keeps its line, indented as it was.
  before += lineStart >= 2 && text[lineStart - 2] == '\r' ? "\r\n" : "\n";
  return before += text.substr(lineStart, at - lineStart);
}

void renameScorePart(const HeldElement& held, PartState& state, EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  TagWalker walker(text.substr(0, end), start);
  const std::optional<Tag> open = walker.next();
  const auto id = open ? attributeOf(open->attributes, "id") : std::nullopt;
  const Instrument* instrument =
      id ? state.keys.instrumentOf(withEntitiesResolved(id->value)) : nullptr;
  if (instrument == nullptr) return;
  const std::string name = asText(instrument->name);
  const std::string abbreviation = asText(instrument->abbreviation);
  // The element open now, one level down (a name) or in a display, and
  // where its content starts.
  std::vector<Tag> opened;
  while (const std::optional<Tag> tag = walker.next()) {
    if (tag->kind == Tag::Kind::kStart) {
      opened.push_back(*tag);
      continue;
    }
    if (tag->kind != Tag::Kind::kEnd || opened.empty()) continue;
    const Tag opening = opened.back();
    opened.pop_back();
    const std::string_view element = opening.name;
    const std::size_t from = opening.end, to = tag->start;
    if (element == "part-name" && opened.empty()) {
      edits.add(from, to - from, name);
    } else if (element == "part-abbreviation" && opened.empty()) {
      edits.add(from, to - from, abbreviation);
    } else if ((element == "part-name-display" || element == "part-abbreviation-display") &&
               opened.empty()) {
      const std::string& shown = element == "part-name-display" ? name : abbreviation;
      edits.add(from, to - from, "<display-text>" + shown + "</display-text>");
    } else if (element == "instrument-name") {
      edits.add(from, to - from, name);
    } else if (element == "midi-program") {
      edits.add(from, to - from, std::to_string(instrument->midiProgram));
    }
  }
}

}  // namespace notavo
