// The reasons a score's plan or its run gives for a failure, in plain ASCII.
#ifndef NOTAVO_TRANSPOSE_MESSAGES_H_
#define NOTAVO_TRANSPOSE_MESSAGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "music/part_names.h"
#include "music/pitch_range.h"
#include "music/transposition.h"
#include "musicxml/part_notes.h"
#include "transpose/request.h"

namespace notavo::messages {

inline constexpr std::string_view kKeyTooFarInPipe =
    "a musician's transposition found the keys it needs nowhere in the first 16 MiB of a score "
    "read from a pipe";
inline constexpr std::string_view kPartListTooFar = "the part list lies beyond the first 16 MiB";
inline constexpr std::string_view kTooLargeToMeasure =
    "a score read from a pipe is measured up to 256 MiB, and this one is larger";
inline constexpr std::string_view kNoMelody = "no part has pitched notes to fit";

// A melody named by -melody whose part has no pitched notes.
inline std::string noNotesIn(std::string_view part) {
  std::string text("the part \"");
  for (const char c : part) text.push_back(c >= ' ' && c <= '~' ? c : '?');
  return text + "\" has no pitched notes to fit";
}

// A melody that fits the range at no amount: "spans D3-G5, 29 semitones;
// alto F3-D5 holds 21".
inline std::string cannotFit(const PitchSpan& melody, const FitRequest& fit) {
  const SignTexts ascii{"#", "b"};
  const auto span = [&](const SpelledPitch& low, const SpelledPitch& high) {
    return pitchName(low, ascii) + "-" + pitchName(high, ascii);
  };
  const auto semitones = [](const SpelledPitch& low, const SpelledPitch& high) {
    const double size = semitonesOf(high) - semitonesOf(low);
    return size == static_cast<double>(static_cast<long long>(size))
               ? std::to_string(static_cast<long long>(size))
               : std::to_string(size);
  };
  std::string text = "spans " + span(melody.lowest, melody.highest) + ", " +
                     semitones(melody.lowest, melody.highest) + " semitones; ";
  if (!fit.rangeName.empty()) text += fit.rangeName + " ";
  return text + span(fit.range.lowest, fit.range.highest) + " holds " +
         semitones(fit.range.lowest, fit.range.highest);
}

// The parts a score lists, each by its id, name and abbreviation: `the parts
// are P1 "Flute" (Fl.), P2 "Clarinet"`.
inline std::string partsListed(const std::vector<ListedPart>& parts) {
  std::string text("the parts are");
  for (const ListedPart& part : parts) {
    text.append(&part == &parts.front() ? " " : ", ").append(nameOnOneLine(part.id));
    if (!part.name.empty()) text.append(" \"").append(nameOnOneLine(part.name)).append("\"");
    if (!part.abbreviation.empty()) {
      text.append(" (").append(nameOnOneLine(part.abbreviation)).append(")");
    }
  }
  return text;
}

// A part asked for by a name that no part of the score has, and the parts
// it has: `no part is named "Oboe"; the parts are P1 "Flute" (Fl.), P2
// "Clarinet"`.
inline std::string noPartNamed(std::string_view name, const std::vector<ListedPart>& parts) {
  return "no part is named \"" + nameOnOneLine(name) + "\"; " +
         (parts.empty() ? std::string("the score lists no parts") : partsListed(parts));
}

// A score of several parts given to -for without -part: `the score has
// several parts: name the one for the instrument with -part; the parts are
// P1 "Flute", P2 "Oboe"`.
inline std::string whichPartFor(const std::vector<ListedPart>& parts) {
  if (parts.empty())
    return "the score lists no parts: there is no part to write for the instrument";
  return "the score has several parts: name the one for the instrument with -part; " +
         partsListed(parts);
}

}  // namespace notavo::messages

#endif  // NOTAVO_TRANSPOSE_MESSAGES_H_
