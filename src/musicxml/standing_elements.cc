#include "musicxml/standing_elements.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "musicxml/pitch_reader.h"
#include "stream/byte_words.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// A literal of eight to sixteen bytes as its first and last eight, so that
// a text is told to start with it in two compares.
struct Literal {
  std::uint64_t head, tail;
  std::size_t size;
};
constexpr Literal literalOf(std::string_view text) {
  return {bytesOf(text.substr(0, 8)), bytesOf(text.substr(text.size() - 8)), text.size()};
}
// True when `text` starts with `literal` (false when it is shorter).
inline bool startsWith(std::string_view text, const Literal& literal) {
  return eightBytesAt(text, 0) == literal.head &&
         eightBytesAt(text, literal.size - 8) == literal.tail;
}

constexpr Literal kEmptyAttributes = literalOf("<attributes/>");
constexpr Literal kNotations = literalOf("<notations>"), kNotationsEnd = literalOf("</notations>"),
                  kNotationsClose = literalOf("</notations");
constexpr Literal kOrnaments = literalOf("<ornaments"), kTechnical = literalOf("<technical");
constexpr Literal kAccidental = literalOf("<accidental>"),
                  kAccidentalEnd = literalOf("</accidental>");

}  // namespace

std::optional<std::size_t> passOver(std::string_view text, std::size_t lt) {
  const std::string_view rest(text.data() + lt, text.size() - lt);
  if (startsWith(rest, kEmptyAttributes)) return lt + kEmptyAttributes.size;
  if (!startsWith(rest, kNotations)) return std::nullopt;
  // Nothing past the longest element is looked at, as when it is held.
  const std::size_t stop = std::min(text.size(), lt + kLongestPitchElement);
  const char* const bytes = text.data();
  std::size_t from = lt + kNotations.size;
  while (from < stop) {
    const void* found = std::memchr(bytes + from, '<', stop - from);
    if (found == nullptr) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    const std::string_view tag(bytes + at, stop - at);
    if (tag.size() < 16) return std::nullopt;  // cut short, or nearly
    switch (tag[1]) {
      case '!':
      case '?':
        return std::nullopt;  // markup may hide tags
      case '/':
        // The first end tag for notations ends them, written so or not.
        if (startsWith(tag, kNotationsEnd)) return at + kNotationsEnd.size;
        if (startsWith(tag, kNotationsClose)) return std::nullopt;
        break;
      case 'o':
      case 't':
        if ((startsWith(tag, kOrnaments) || startsWith(tag, kTechnical)) && isNameEnd(tag[10])) {
          return std::nullopt;
        }
        break;
      default:
        break;
    }
    from = at + 1;
  }
  return std::nullopt;
}

std::optional<std::size_t> rewriteAccidentalAt(std::string_view text, std::size_t lt,
                                               const NoteState& note, EditList& edits) {
  const std::string_view rest(text.data() + lt, text.size() - lt);
  if (!startsWith(rest, kAccidental)) return std::nullopt;
  // Its sign is a word or two ("flat", "natural-sharp"): the close follows soon.
  const std::size_t stop = std::min(rest.size(), kLongestPitchElement);
  const void* found = std::memchr(rest.data() + kAccidental.size, '<', stop - kAccidental.size);
  if (found == nullptr) return std::nullopt;
  const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
  if (!startsWith(rest.substr(close), kAccidentalEnd)) return std::nullopt;
  const std::size_t end = lt + close + kAccidentalEnd.size;
  rewriteAccidental(text, lt, end, note, edits);
  return end;
}

}  // namespace notavo
