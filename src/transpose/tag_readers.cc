#include "transpose/tag_readers.h"

#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notavo {

std::optional<std::size_t> findTag(std::string_view line, std::string_view tag, std::size_t from) {
  const std::size_t column = line.find(tag, from);
  if (column == std::string_view::npos) return std::nullopt;
  return column;
}

char charAfterTag(std::string_view line, std::size_t column, std::string_view tag) {
  const std::size_t at = column + tag.size();
  return at < line.size() ? line[at] : '\0';
}

std::int32_t digitsOf(std::string_view text) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    const int digit = c - '0';
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

std::int32_t numberAfterTag(std::string_view line, std::size_t column, std::string_view tag) {
  const std::size_t at = column + tag.size();
  if (at >= line.size()) return 0;
  return digitsOf(line.substr(at));
}

namespace {

bool startsTagOfInterest(char next) {
  return next == '!' || next == '?' || next == 'p' || next == 'm';
}

// The bits set in a mask of sixteen, without a branch (or a library call on
// machines without the instruction).
unsigned bitsSet(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}

}  // namespace

std::size_t findTagOfInterest(std::string_view text, std::uint64_t& lineFeeds) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a mask of the '<'s, a mask of the bytes behind
  // them that matter, and a count of the line feeds passed.
  const __m128i lessThan = _mm_set1_epi8('<');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i question = _mm_set1_epi8('?');
  const __m128i p = _mm_set1_epi8('p');
  const __m128i m = _mm_set1_epi8('m');
  for (; size - at > 16; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    const __m128i wanted =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, bang), _mm_cmpeq_epi8(next, question)),
                     _mm_or_si128(_mm_cmpeq_epi8(next, p), _mm_cmpeq_epi8(next, m)));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lessThan), wanted)));
    auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lineFeed)));
    if (hits != 0) {
      const int first = std::countr_zero(hits);
      lineFeeds += bitsSet(feeds & ((1u << first) - 1));
      return at + static_cast<unsigned>(first);
    }
    lineFeeds += bitsSet(feeds);
  }
#endif
  for (; at < size; ++at) {
    if (bytes[at] == '\n') {
      ++lineFeeds;
    } else if (bytes[at] == '<' && at + 1 < size && startsTagOfInterest(bytes[at + 1])) {
      return at;
    }
  }
  return std::string_view::npos;
}

std::uint64_t countLineFeeds(std::string_view text) {
  std::uint64_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; text.size() - at >= 16; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    count += bitsSet(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lineFeed))));
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') ++count;
  }
  return count;
}

}  // namespace notavo
