// Reading bytes a word at a time: eight bytes as one number, to compare with
// short tags as numbers, and white space skipped sixteen bytes at a time.
#ifndef NOTAVO_STREAM_BYTE_WORDS_H_
#define NOTAVO_STREAM_BYTE_WORDS_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stream/xml_text.h"

namespace notavo {

// Eight bytes of `text` from `at` as one number, the first byte lowest; 0
// when there are fewer.
inline std::uint64_t eightBytesAt(std::string_view text, std::size_t at) {
  std::uint64_t value = 0;
  if (at > text.size() || text.size() - at < sizeof value) return value;  // matches no tag
  const char* const bytes = text.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes, sizeof value);  // one load
  } else {
    for (std::size_t i = 0; i < 8; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
  }
  return value;
}

// The number eightBytesAt() gives for the bytes of `text`, at most eight.
inline constexpr std::uint64_t bytesOf(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return value;
}
// A literal of one to sixteen bytes as words: its first eight (or fewer,
// with the mask of those) and, when longer, its last eight, so that a text
// is told to start with it in one or two compares.
struct WordLiteral {
  std::uint64_t head = 0, headMask = 0, tail = 0;
  std::size_t size = 0;
};
inline constexpr WordLiteral wordLiteral(std::string_view text) {
  const std::size_t head = text.size() < 8 ? text.size() : 8;
  return {bytesOf(text.substr(0, head)),
          head == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * head)) - 1,
          text.size() > 8 ? bytesOf(text.substr(text.size() - 8)) : 0, text.size()};
}
// True when `text` starts with `literal`; false, too, when `text` holds
// fewer than eight bytes (or fewer than the literal).
[[gnu::always_inline]] inline bool startsWithWords(std::string_view text,
                                                   const WordLiteral& literal) {
  return (eightBytesAt(text, 0) & literal.headMask) == literal.head &&
         (literal.size <= 8 || eightBytesAt(text, literal.size - 8) == literal.tail);
}
inline constexpr std::uint64_t kMaskSix = (std::uint64_t{1} << 48) - 1;
inline constexpr std::uint64_t kMaskSeven = (std::uint64_t{1} << 56) - 1;
inline constexpr std::uint64_t kEightSpaces = bytesOf("        ");

// The first byte at or after `at` that is not white space (or the end):
// sixteen bytes at a time, so that a line end and its indentation take one
// step.
inline std::size_t skipSpace(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  while (text.size() - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, lineFeed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, carriageReturn)));
    const auto other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (other != 0) return at + static_cast<unsigned>(std::countr_zero(other));
    at += 16;
  }
#endif
  while (at < text.size() && isXmlSpace(text[at])) ++at;
  return at;
}

// True when `a` and `b` hold the same bytes: for texts of a few bytes (an
// alter), where a loop costs less than a library call.
inline bool sameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// True when `text` starts with `prefix`, a name of a few bytes: the same
// loop.
inline bool startsWithShort(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         sameShortText(std::string_view(text.data(), prefix.size()), prefix);
}

// Where the first `byte` at or after `at` stands (the end when none does):
// sixteen bytes at a time, for bytes a few to a few dozen apart.
inline std::size_t findByte(std::string_view text, std::size_t at, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  for (; at <= text.size() && text.size() - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (found != 0) return at + static_cast<unsigned>(std::countr_zero(found));
  }
#endif
  while (at < text.size() && text[at] != byte) ++at;
  return at;
}

// Where the name that starts at `at` ends: its first byte that isNameEnd(),
// or `limit` (at most the text's size) when none comes before it.
inline std::size_t nameEndAt(std::string_view text, std::size_t at, std::size_t limit) {
#if defined(__SSE2__)
  // Most names end within sixteen bytes.
  if (at <= text.size() && text.size() - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    const __m128i ends =
        _mm_or_si128(space, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (found != 0) return std::min(limit, at + static_cast<unsigned>(std::countr_zero(found)));
    at += 16;
  }
#endif
  while (at < limit && !isNameEnd(text[at])) ++at;
  return std::min(at, limit);
}

// How many spaces stand in `text` from `at`.
inline std::size_t spacesAt(std::string_view text, std::size_t at) {
  const std::size_t from = at;
#if defined(__SSE2__)
  // Sixteen at a time, as most indentation comes.
  const __m128i space = _mm_set1_epi8(' ');
  while (text.size() - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
    if (spaces != 0xFFFFu) return at + static_cast<unsigned>(std::countr_one(spaces)) - from;
    at += 16;
  }
#endif
  while (at < text.size() && text[at] == ' ') ++at;
  return at - from;
}

// How many blanks (spaces and tabs) stand in `text` from `at`.
inline std::size_t blanksAt(std::string_view text, std::size_t at) {
  const std::size_t spaces = spacesAt(text, at);
  std::size_t end = at + spaces;
  while (end < text.size() && isBlank(text[end])) ++end;
  return end - at;
}

// Where the blanks before `at` start when nothing else stands before them on
// their line; nothing when something does. `textStartsLine`: the byte before
// `text` ends a line, or there is none. At most `longest` blanks are passed
// over. Indentation is mostly spaces: eight at a time.
inline std::optional<std::size_t> indentStart(std::string_view text, std::size_t at,
                                              bool textStartsLine,
                                              std::size_t longest = std::string_view::npos) {
  std::size_t start = at;
  while (start >= 8 && at - start <= longest - 8 && eightBytesAt(text, start - 8) == kEightSpaces) {
    start -= 8;
  }
  while (start > 0 && isBlank(text[start - 1]) && at - start < longest) --start;
  if (start == 0 ? !textStartsLine : text[start - 1] != '\n') return std::nullopt;
  return start;
}

}  // namespace notavo

#endif  // NOTAVO_STREAM_BYTE_WORDS_H_
