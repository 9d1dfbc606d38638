// The elements a musician's transposition meets most, dealt with where
// they stand rather than held: notations and attributes in which nothing
// changes, passed over whole, and an accidental, given its new sign. Each
// gives what holding the element and handing it to its handler gives.
#ifndef NOTAVO_MUSICXML_STANDING_ELEMENTS_H_
#define NOTAVO_MUSICXML_STANDING_ELEMENTS_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "musicxml/note_handlers.h"

namespace notavo {

// Where the element whose tag starts at `lt` ends, when it is one that
// nothing changes in and can be passed over whole as it stands: an empty
// "<attributes/>", or notations without ornaments or technical marks,
// written plainly and ending within `text`. Nothing otherwise: it is then
// held and read as any other.
std::optional<std::size_t> passOver(std::string_view text, std::size_t lt);

// An accidental as it stands: where it ends, and where its sign is with the
// sign it takes (empty where it stays).
struct StandingAccidental {
  std::size_t end = 0;
  std::size_t signAt = 0, signLength = 0;
  std::string_view sign;
};
// The accidental whose tag starts at `lt`, when it is written plainly
// ("<accidental>sign</accidental>") and ends within `text`, with the new
// sign of `note` as its handler would give it. Nothing otherwise.
std::optional<StandingAccidental> accidentalAt(std::string_view text, std::size_t lt,
                                               const NoteState& note);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_STANDING_ELEMENTS_H_
