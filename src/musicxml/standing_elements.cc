/*
 * Two scans tell, for the element whose tag starts at `lt`, whether it can be settled from its
 * bytes alone. Both begin with an exact literal, look for the next '<' within kLongestPitchElement
 * bytes, and return nullopt at a spelling they do not handle. passOver yields just an end, while
 * accidentalAt also asks newSign for a sign and reports where it goes, leaving `text` unchanged.
 */
#include "musicxml/standing_elements.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "musicxml/pitch_reader.h"
#include "stream/byte_words.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr WordLiteral kEmptyAttributes = wordLiteral("<attributes/>");
// The start includes its '>', so a tag with attributes does not match; kNotationsClose lacks it
// and so catches "</notations >" too.
constexpr WordLiteral kNotations = wordLiteral("<notations>"),
                      kNotationsEnd = wordLiteral("</notations>"),
                      kNotationsClose = wordLiteral("</notations");
constexpr WordLiteral kOrnaments = wordLiteral("<ornaments"),
                      kTechnical = wordLiteral("<technical");
constexpr WordLiteral kAccidental = wordLiteral("<accidental>"),
                      kAccidentalEnd = wordLiteral("</accidental>");

}  // namespace

std::optional<std::size_t> passOver(std::string_view text, std::size_t lt) {
  // `lt` must not lie past the end of `text`, or the subtraction wraps.
  const std::string_view rest(text.data() + lt, text.size() - lt);
  if (startsWithWords(rest, kEmptyAttributes)) return lt + kEmptyAttributes.size;
  if (!startsWithWords(rest, kNotations)) return std::nullopt;
  // Nothing past the longest element is looked at, as when it is held.
  const std::size_t stop = std::min(text.size(), lt + kLongestPitchElement);
  const char* const bytes = text.data();
  std::size_t from = lt + kNotations.size;
  while (from < stop) {
    const void* found = std::memchr(bytes + from, '<', stop - from);
    if (found == nullptr) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    const std::string_view tag(bytes + at, stop - at);
    // Sixteen bytes cover the 12 of "</notations>" and the byte at index 10; a whole end tag with
    // fewer than 4 bytes between it and `stop` is refused too.
    if (tag.size() < 16) return std::nullopt;  // cut short, or nearly
    switch (tag[1]) {
      case '!':
      case '?':
        return std::nullopt;  // markup may hide tags
      case '/':
        // The first end tag for notations ends them, written so or not.
        if (startsWithWords(tag, kNotationsEnd)) return at + kNotationsEnd.size;
        if (startsWithWords(tag, kNotationsClose)) return std::nullopt;
        break;
      case 'o':
      case 't':
        // Both literals are 10 bytes long, so the byte at index 10 tells the name from a longer
        // one.
        if ((startsWithWords(tag, kOrnaments) || startsWithWords(tag, kTechnical)) &&
            isNameEnd(tag[10])) {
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

std::optional<StandingAccidental> accidentalAt(std::string_view text, std::size_t lt,
                                               const NoteState& note) {
  const std::string_view rest(text.data() + lt, text.size() - lt);
  if (!startsWithWords(rest, kAccidental)) return std::nullopt;
  // Its sign is a word or two ("flat", "natural-sharp"): the close follows soon.
  const std::size_t stop = std::min(rest.size(), kLongestPitchElement);
  const void* found = std::memchr(rest.data() + kAccidental.size, '<', stop - kAccidental.size);
  if (found == nullptr) return std::nullopt;
  // For "<accidental>flat</accidental>" at 3, `close` is 12 + 4 = 16 and the end 3 + 16 + 13 = 32.
  const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
  if (!startsWithWords(rest.substr(close), kAccidentalEnd)) return std::nullopt;
  StandingAccidental accidental;
  accidental.end = lt + close + kAccidentalEnd.size;
  // The sign fields stay 0 and empty here, so a replacement made with them changes nothing.
  if (!note.pitched) return accidental;
  const Content written = contentBetween(text, lt + kAccidental.size, lt + close);
  if (const std::optional<std::string_view> sign = newSign(written.text, note.moved.alter)) {
    accidental.signAt = written.at;
    accidental.signLength = written.text.size();
    accidental.sign = *sign;
  }
  return accidental;
}

}  // namespace notavo
