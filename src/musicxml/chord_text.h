// The printed name of a chord's root or bass (the text attribute of its
// step), read in the style it was written in and written anew in it:
// English letters with '#', 'b', 'x' or the Unicode signs (also as
// character references), English words ("B-flat"), or German names ("Fis",
// "Es", "H", "B").
#ifndef NOTAVO_MUSICXML_CHORD_TEXT_H_
#define NOTAVO_MUSICXML_CHORD_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// A step as a chord names it: its letter (C 0 … B 6) and its alter in whole
// semitones.
struct ChordStep {
  int letter = 0;
  std::int64_t alter = 0;
};

// `written` with its name of `from` renamed to `to`: read in the style whose
// reading agrees with `from`, written anew in that style; whatever follows
// the name ("m7", "/E") stays. Nothing when no style reads it as `from`.
std::optional<std::string> renamedAsWritten(std::string_view written, const ChordStep& from,
                                            const ChordStep& to);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CHORD_TEXT_H_
