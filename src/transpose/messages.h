// The reasons a score's plan or its run gives for a failure, in plain ASCII.
#ifndef NOTAVO_TRANSPOSE_MESSAGES_H_
#define NOTAVO_TRANSPOSE_MESSAGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "music/transposition.h"

namespace notavo::messages {

inline constexpr std::string_view kKeyTooFarInPipe =
    "a musician's transposition found the keys it needs nowhere in the first 16 MiB of a score "
    "read from a pipe";
inline constexpr std::string_view kPartListTooFar = "the part list lies beyond the first 16 MiB";

// A part asked for by a name that no part of the score has, and the parts
// it has, each by its id, name and abbreviation: `no part is named "Oboe";
// the parts are P1 "Flute" (Fl.), P2 "Clarinet"`. Bytes beyond ASCII show
// as '?'.
inline std::string noPartNamed(std::string_view name, const std::vector<ListedPart>& parts) {
  const auto ascii = [](std::string_view text) {
    std::string shown;
    for (const char c : text) {
      // One '?' for each character beyond ASCII: its first byte.
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 && byte < 0xC0) continue;
      shown.push_back(byte >= ' ' && byte <= '~' ? c : '?');
    }
    return shown;
  };
  std::string text("no part is named \"");
  text.append(ascii(name)).append("\"; ");
  if (parts.empty()) return text + "the score lists no parts";
  text.append("the parts are");
  for (const ListedPart& part : parts) {
    text.append(&part == &parts.front() ? " " : ", ").append(ascii(part.id));
    if (!part.name.empty()) text.append(" \"").append(ascii(part.name)).append("\"");
    if (!part.abbreviation.empty()) text.append(" (").append(ascii(part.abbreviation)).append(")");
  }
  return text;
}

}  // namespace notavo::messages

#endif  // NOTAVO_TRANSPOSE_MESSAGES_H_
