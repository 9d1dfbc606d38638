// The tags of a pitch element as eight-byte words, to tell its few bytes a
// word at a time.
#ifndef NOTAVO_MUSICXML_PITCH_WORDS_H_
#define NOTAVO_MUSICXML_PITCH_WORDS_H_

#include <cstddef>
#include <cstdint>

#include "stream/byte_words.h"

namespace notavo {

inline constexpr std::size_t kPitchEndTagSize = 8;  // "</pitch>"

inline constexpr std::uint64_t kStepTag = bytesOf("<step>");
inline constexpr std::uint64_t kAlterTag = bytesOf("<alter>");
inline constexpr std::uint64_t kOctaveTag = bytesOf("<octave>");
inline constexpr std::uint64_t kPitchEndTagBytes = bytesOf("</pitch>");
inline constexpr std::uint64_t kStepEndTag = bytesOf("</step>");
inline constexpr std::uint64_t kAlterEndTag = bytesOf("</alter>");
inline constexpr std::uint64_t kOctaveEndTagStart = bytesOf("</octave");
inline constexpr std::uint64_t kPitchLineLf = bytesOf("<pitch>\n");
inline constexpr std::uint64_t kPitchLineCr = bytesOf("<pitch>\r");
inline constexpr std::uint64_t kOctaveEndTagEnd = bytesOf("/octave>");  // behind its '<'

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_WORDS_H_
