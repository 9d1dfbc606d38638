#include "stream/tag_set_search.h"

#include <bit>
#include <cstdint>

#include "stream/vectors.h"
#include "stream/xml_text.h"

namespace notavo {

TagSet::TagSet(std::string_view seconds) {
  // A byte from 0x80 up matches no slot: the lookup gives 0 for it.
  for (std::size_t slot = 0; slot < 16; ++slot) {
    byteOfLowBits[slot] = byteOfLowBits[16 + slot] = static_cast<unsigned char>(0x80 | slot);
  }
  int leftOvers = 0;
  for (const char c : seconds) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {  // only ASCII is looked up in the tables
      leftOvers = 2;
      continue;
    }
    byLowBits[byte & 0x0F] |= static_cast<unsigned char>(1u << (byte >> 4));
    byLowBits[16 + (byte & 0x0F)] = byLowBits[byte & 0x0F];
    unsigned char& slot = byteOfLowBits[byte & 0x0F];
    if (slot == (0x80 | (byte & 0x0F)) || slot == byte) {
      slot = byteOfLowBits[16 + (byte & 0x0F)] = byte;
    } else if (leftOvers++ == 0) {
      leftOver = c;
    }
  }
  byOneLookup = leftOvers <= 1 && !seconds.empty();
  if (byOneLookup && leftOvers == 0) leftOver = seconds[0];
}

bool TagSet::contains(char c) const {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && ((byLowBits[byte & 0x0F] >> (byte >> 4)) & 1u) != 0;
}

namespace {

std::size_t findInSetScalar(std::string_view text, std::size_t at, const TagSet& set) {
  for (; at < text.size(); ++at) {
    if (text[at] != '<') continue;
    if (at + 1 == text.size() || set.contains(text[at + 1])) return at;
  }
  return std::string_view::npos;
}

std::size_t findTagNamedScalar(std::string_view text, std::size_t at, std::string_view name) {
  for (; at < text.size(); ++at) {
    if (text[at] == '<' && text.substr(at + 1).starts_with(name)) return at;
  }
  return std::string_view::npos;
}

std::size_t findEndTagScalar(std::string_view text, std::size_t at, char letter) {
  for (; at < text.size(); ++at) {
    if (text[at] != '<') continue;
    if (at + 1 == text.size()) return at;
    const char next = text[at + 1];
    if (next == '!' || next == '?') return at;
    if (next == '/' && (at + 2 == text.size() || text[at + 2] == letter)) return at;
  }
  return std::string_view::npos;
}

#if defined(NOTAVO_X86)
// A mask of the thirty-two bytes from `from` that are a '<' followed by a
// byte of the set: the byte behind each '<' is looked up by its low four
// bits in `byLow`, a table of the high four bits it may have.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t setHitsAvx2(const char* from,
                                                                                __m256i byLow,
                                                                                __m256i bitOfHigh) {
  const __m256i lessThan = _mm256_set1_epi8('<');
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
  const __m256i low = _mm256_shuffle_epi8(byLow, _mm256_and_si256(next, lowNibble));
  const __m256i high =
      _mm256_shuffle_epi8(bitOfHigh, _mm256_and_si256(_mm256_srli_epi16(next, 4), lowNibble));
  const __m256i wanted =
      _mm256_and_si256(_mm256_cmpeq_epi8(here, lessThan), _mm256_and_si256(low, high));
  // A '<' whose next byte is wanted has bits set in `wanted`.
  return ~static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(wanted, _mm256_setzero_si256())));
}

// The same where the set is told by one lookup and one byte left over.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t setHitsByOneLookupAvx2(
    const char* from, __m256i byteOfLow, __m256i leftOver) {
  const __m256i lessThan = _mm256_set1_epi8('<');
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
  const __m256i wanted =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(byteOfLow, next), next),
                      _mm256_cmpeq_epi8(next, leftOver));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, lessThan), wanted)));
}

// The first '<' that `hitsOf` finds with its tables `first` and `second`,
// sixty-four bytes at a time. Gives npos with `at` where the last bytes,
// fewer than 33, are left to look at; none are left where the text holds 33
// bytes or more: the last thirty-two are looked at from the thirty-third
// byte before the end, those before `at` let go, and a '<' that ends the text
// is a hit.
template <std::uint32_t (*hitsOf)(const char*, __m256i, __m256i)>
__attribute__((target("avx2"), always_inline)) inline std::size_t findHitsAvx2(
    std::string_view text, std::size_t& at, __m256i first, __m256i second) {
  const char* const bytes = text.data();
  for (; text.size() - at > 64; at += 64) {
    const std::uint64_t hits = hitsOf(bytes + at, first, second) |
                               std::uint64_t{hitsOf(bytes + at + 32, first, second)} << 32;
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  for (; text.size() - at > 32; at += 32) {
    const std::uint32_t hits = hitsOf(bytes + at, first, second);
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  if (text.size() < 33 || at >= text.size()) return std::string_view::npos;
  // 1 to 32 bytes left: the window's first 33 - left bytes stand before `at`.
  const std::size_t window = text.size() - 33, before = at - window;
  if (before < 32) {
    const std::uint32_t hits = hitsOf(bytes + window, first, second) >> before;
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  at = text.size();
  return bytes[text.size() - 1] == '<' ? text.size() - 1 : std::string_view::npos;
}

// A '<' followed by a byte of `set`, as findHitsAvx2 gives it.
__attribute__((target("avx2"), always_inline)) inline std::size_t findInSetAvx2(
    std::string_view text, std::size_t& at, const TagSet& set) {
  if (set.byOneLookup) {
    return findHitsAvx2<setHitsByOneLookupAvx2>(
        text, at, _mm256_load_si256(reinterpret_cast<const __m256i*>(set.byteOfLowBits)),
        _mm256_set1_epi8(set.leftOver));
  }
  // 1 << high bits for 0 to 7; nothing for bytes from 0x80 up.
  const __m256i bitOfHigh = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,
                                             1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  return findHitsAvx2<setHitsAvx2>(
      text, at, _mm256_load_si256(reinterpret_cast<const __m256i*>(set.byLowBits)), bitOfHigh);
}

NOTAVO_TARGET("avx2")
std::size_t findInSetAvx2Whole(std::string_view text, std::size_t at, const TagSet& set) {
  const std::size_t found = findInSetAvx2(text, at, set);
  return found != std::string_view::npos ? found : findInSetScalar(text, at, set);
}

// The name's first and last bytes where they belong behind a '<', in the
// thirty-two bytes from `from` (the '<' is looked at once they match: the
// two bytes alone rarely do).
__attribute__((target("avx2"), always_inline)) inline __m256i namedHitsAvx2(const char* from,
                                                                            std::size_t last,
                                                                            __m256i first,
                                                                            __m256i end) {
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + last));
  return _mm256_and_si256(_mm256_cmpeq_epi8(next, first), _mm256_cmpeq_epi8(tail, end));
}

// Sixty-four bytes a turn: the name's first and last bytes where they belong
// behind a '<', then the '<' and the whole name.
NOTAVO_TARGET("avx2")
std::size_t findTagNamedAvx2(std::string_view text, std::size_t at, std::string_view name) {
  const char* const bytes = text.data();
  const std::size_t last = name.size();
  const __m256i first = _mm256_set1_epi8(name.front()), end = _mm256_set1_epi8(name.back());
  // The loads reach sixty-four bytes past `at` + `last`.
  for (; text.size() - at > last + 64; at += 64) {
    const __m256i low = namedHitsAvx2(bytes + at, last, first, end);
    const __m256i high = namedHitsAvx2(bytes + at + 32, last, first, end);
    if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
    std::uint64_t hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
                             << 32;
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t lt = at + static_cast<unsigned>(std::countr_zero(hits));
      if (bytes[lt] == '<' && text.substr(lt + 1, last) == name) return lt;
    }
  }
  return findTagNamedScalar(text, at, name);
}

// Thirty-two bytes a turn, looking at the two bytes behind each '<'.
NOTAVO_TARGET("avx2")
std::size_t findEndTagAvx2(std::string_view text, std::size_t at, char letter) {
  const char* const bytes = text.data();
  const __m256i lessThan = _mm256_set1_epi8('<'), bang = _mm256_set1_epi8('!'),
                question = _mm256_set1_epi8('?'), slash = _mm256_set1_epi8('/'),
                first = _mm256_set1_epi8(letter);
  // The loads reach thirty-three bytes past `at`.
  for (; text.size() - at > 33; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 2));
    const __m256i markup =
        _mm256_or_si256(_mm256_cmpeq_epi8(next, bang), _mm256_cmpeq_epi8(next, question));
    const __m256i endTag =
        _mm256_and_si256(_mm256_cmpeq_epi8(next, slash), _mm256_cmpeq_epi8(after, first));
    const auto hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(here, lessThan), _mm256_or_si256(markup, endTag))));
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findEndTagScalar(text, at, letter);
}
#endif

#if defined(NOTAVO_VECTORS16)
// The set search sixteen bytes at a time, as setHitsAvx2 and
// setHitsByOneLookupAvx2 do it with thirty-two (a byte from 0x80 up looks up
// 0 in a shuffle, in WebAssembly as on x86).
NOTAVO_TARGET("ssse3")
inline std::uint32_t setHits16(const char* from, __m128i byLow, __m128i bitOfHigh) {
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
  const __m128i low = _mm_shuffle_epi8(byLow, _mm_and_si128(next, lowNibble));
  const __m128i high =
      _mm_shuffle_epi8(bitOfHigh, _mm_and_si128(_mm_srli_epi16(next, 4), lowNibble));
  const __m128i wanted =
      _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('<')), _mm_and_si128(low, high));
  return ~static_cast<std::uint32_t>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(wanted, _mm_setzero_si128()))) &
         0xFFFFu;
}
NOTAVO_TARGET("ssse3")
inline std::uint32_t setHitsByOneLookup16(const char* from, __m128i byteOfLow, __m128i leftOver) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
  const __m128i wanted = _mm_or_si128(_mm_cmpeq_epi8(_mm_shuffle_epi8(byteOfLow, next), next),
                                      _mm_cmpeq_epi8(next, leftOver));
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('<')), wanted)));
}

// The first '<' `hitsOf` finds with its tables, thirty-two bytes a turn
// while the loads stay within the text; the last bytes one by one.
template <std::uint32_t (*hitsOf)(const char*, __m128i, __m128i)>
NOTAVO_TARGET("ssse3")
inline std::size_t findHits16(std::string_view text, std::size_t at, __m128i first, __m128i second,
                              const TagSet& set) {
  const char* const bytes = text.data();
  for (; text.size() - at > 32; at += 32) {
    const std::uint32_t hits =
        hitsOf(bytes + at, first, second) | hitsOf(bytes + at + 16, first, second) << 16;
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  for (; text.size() - at > 16; at += 16) {
    const std::uint32_t hits = hitsOf(bytes + at, first, second);
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findInSetScalar(text, at, set);
}

NOTAVO_TARGET("ssse3")
std::size_t findInSet16(std::string_view text, std::size_t at, const TagSet& set) {
  if (set.byOneLookup) {
    return findHits16<setHitsByOneLookup16>(
        text, at, _mm_load_si128(reinterpret_cast<const __m128i*>(set.byteOfLowBits)),
        _mm_set1_epi8(set.leftOver), set);
  }
  const __m128i bitOfHigh = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  return findHits16<setHits16>(
      text, at, _mm_load_si128(reinterpret_cast<const __m128i*>(set.byLowBits)), bitOfHigh, set);
}

// The search for a tag by name sixteen bytes a turn, as findTagNamedAvx2
// does it.
NOTAVO_TARGET("sse2")
std::size_t findTagNamed16(std::string_view text, std::size_t at, std::string_view name) {
  const char* const bytes = text.data();
  const std::size_t last = name.size();
  const __m128i first = _mm_set1_epi8(name.front()), end = _mm_set1_epi8(name.back());
  for (; text.size() - at > last + 16; at += 16) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + last));
    auto hits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(next, first), _mm_cmpeq_epi8(tail, end))));
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t lt = at + static_cast<unsigned>(std::countr_zero(hits));
      if (bytes[lt] == '<' && text.substr(lt + 1, last) == name) return lt;
    }
  }
  return findTagNamedScalar(text, at, name);
}

// The end-tag search sixteen bytes a turn, as findEndTagAvx2 does it.
NOTAVO_TARGET("sse2")
std::size_t findEndTag16(std::string_view text, std::size_t at, char letter) {
  const char* const bytes = text.data();
  const __m128i lessThan = _mm_set1_epi8('<'), bang = _mm_set1_epi8('!'),
                question = _mm_set1_epi8('?'), slash = _mm_set1_epi8('/'),
                first = _mm_set1_epi8(letter);
  // The loads reach seventeen bytes past `at`.
  for (; text.size() - at > 17; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 2));
    const __m128i markup = _mm_or_si128(_mm_cmpeq_epi8(next, bang), _mm_cmpeq_epi8(next, question));
    const __m128i endTag = _mm_and_si128(_mm_cmpeq_epi8(next, slash), _mm_cmpeq_epi8(after, first));
    const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, lessThan), _mm_or_si128(markup, endTag))));
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findEndTagScalar(text, at, letter);
}
#endif

// The searches for vectors of one width.
struct SetSearches {
  std::size_t (*inSet)(std::string_view, std::size_t, const TagSet&);
  std::size_t (*endTag)(std::string_view, std::size_t, char);
  std::size_t (*named)(std::string_view, std::size_t, std::string_view);
};

SetSearches searchesFor(VectorWidth width) {
  switch (width) {
#if defined(NOTAVO_X86)
    case VectorWidth::kAvx2:
      return {findInSetAvx2Whole, findEndTagAvx2, findTagNamedAvx2};
#endif
#if defined(NOTAVO_VECTORS16)
    case VectorWidth::kSsse3:
      return {findInSet16, findEndTag16, findTagNamed16};
    case VectorWidth::kSse2:
      // No shuffle: the set is looked up byte by byte.
      return {findInSetScalar, findEndTag16, findTagNamed16};
#endif
    default:
      return {findInSetScalar, findEndTagScalar, findTagNamedScalar};
  }
}

// Chosen once, by what the processor running the binary has, before the
// first score is read.
const SetSearches kSearches = searchesFor(widestVectors());

}  // namespace

std::size_t findTagStartingWith(std::string_view text, std::size_t from, const TagSet& set) {
  if (from >= text.size()) return std::string_view::npos;
  return kSearches.inSet(text, from, set);
}

std::size_t findTagStartingWithUsing(VectorWidth width, std::string_view text, std::size_t from,
                                     const TagSet& set) {
  if (from >= text.size()) return std::string_view::npos;
  return searchesFor(width).inSet(text, from, set);
}

std::size_t findEndTagOrMarkup(std::string_view text, std::size_t from, char letter) {
  if (from >= text.size()) return std::string_view::npos;
  return kSearches.endTag(text, from, letter);
}

std::size_t findEndTagOrMarkupUsing(VectorWidth width, std::string_view text, std::size_t from,
                                    char letter) {
  if (from >= text.size()) return std::string_view::npos;
  return searchesFor(width).endTag(text, from, letter);
}

std::size_t findTagNamed(std::string_view text, std::size_t from, std::string_view name) {
  if (from >= text.size() || name.empty()) return std::string_view::npos;
  return kSearches.named(text, from, name);
}

std::size_t findTagNamedUsing(VectorWidth width, std::string_view text, std::size_t from,
                              std::string_view name) {
  if (from >= text.size() || name.empty()) return std::string_view::npos;
  return searchesFor(width).named(text, from, name);
}

std::size_t findStartTag(std::string_view text, std::size_t from, std::string_view name) {
  for (std::size_t at = findTagNamed(text, from, name); at != std::string_view::npos;
       at = findTagNamed(text, at + 1, name)) {
    if (text.size() - at < name.size() + 2) return std::string_view::npos;
    if (isNameEnd(text[at + 1 + name.size()])) return at;
  }
  return std::string_view::npos;
}

}  // namespace notavo
