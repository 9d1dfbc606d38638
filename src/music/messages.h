// Why a written pitch cannot be moved (plain ASCII), and how such texts are
// put together.
#ifndef NOTAVO_MUSIC_MESSAGES_H_
#define NOTAVO_MUSIC_MESSAGES_H_

#include <string>
#include <string_view>

namespace notavo::messages {

inline constexpr std::string_view kBadStep = "the step is not a letter from A to G";
inline constexpr std::string_view kBadOctave = "the octave is not a digit from 0 to 9";
inline constexpr std::string_view kBadAlter = "the alter is not a number of semitones";
// prefix + name + suffix, put together by appending.
inline std::string withName(std::string_view prefix, std::string_view name,
                            std::string_view suffix) {
  std::string text(prefix);
  text.append(name).append(suffix);
  return text;
}
inline std::string octaveOutOfRange(long long octave) {
  return withName("the note would move to octave ", std::to_string(octave), ", outside 0 to 9");
}

}  // namespace notavo::messages

#endif  // NOTAVO_MUSIC_MESSAGES_H_
