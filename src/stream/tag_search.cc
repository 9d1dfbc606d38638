#include "stream/tag_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "stream/vectors.h"

namespace notavo {

namespace {

template <Measures kMeasures>
bool startsTagOfInterest(char next) {
  return next == '!' || next == '?' || next == 'p' || (kMeasures == Measures::kStop && next == 'm');
}

// The byte by byte search, for the tail of a text and for other processors.
template <Measures kMeasures>
std::size_t findScalar(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    if (text[at] != '<') continue;
    if (at + 1 == text.size() || startsTagOfInterest<kMeasures>(text[at + 1])) return at;
  }
  return std::string_view::npos;
}

#if defined(NOTAVO_VECTORS16)

// Sixteen bytes at a time: a mask of the '<'s and of the bytes behind them
// that matter.
template <Measures kMeasures>
NOTAVO_TARGET("sse2")
std::size_t findSse2(std::string_view text, std::size_t at) {
  const char* const bytes = text.data();
  const __m128i lessThan = _mm_set1_epi8('<');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i question = _mm_set1_epi8('?');
  const __m128i p = _mm_set1_epi8('p');
  // Passing measures, the 'p' is looked for twice.
  const __m128i m = _mm_set1_epi8(kMeasures == Measures::kStop ? 'm' : 'p');
  for (; text.size() - at > 16; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    const __m128i wanted =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, bang), _mm_cmpeq_epi8(next, question)),
                     _mm_or_si128(_mm_cmpeq_epi8(next, p), _mm_cmpeq_epi8(next, m)));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lessThan), wanted)));
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findScalar<kMeasures>(text, at);
}

#endif

#if defined(NOTAVO_X86)

// A mask of the thirty-two bytes from `from` that start a tag of interest.
// The four bytes that may follow a '<' have four different low halves ('p'
// 0x70, '!' 0x21, 'm' 0x6D, '?' 0x3F), so one table indexed by a byte's low
// half, `byLowHalf`, tells whether it is one of them: the byte found there
// must be the byte itself. Every other entry has another low half than its
// index (so does 'm''s, 12, when measures are passed), and bytes from 0x80
// up look up 0.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t tagStartsAvx2(
    const char* from, __m256i lessThan, __m256i byLowHalf) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
  const __m256i wanted = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(byLowHalf, next), next);
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, lessThan), wanted)));
}

// The same search as findSse2, with AVX2.
template <Measures kMeasures>
__attribute__((target("avx2"))) std::size_t findAvx2(std::string_view text, std::size_t at) {
  const char* const bytes = text.data();
  const __m256i lessThan = _mm256_set1_epi8('<');
  constexpr char m = kMeasures == Measures::kStop ? 'm' : 12;
  const __m256i byLowHalf =
      _mm256_setr_epi8('p', '!', 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, m, 15, '?',  //
                       'p', '!', 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, m, 15, '?');
  // Sixty-four bytes a turn: tags of interest are a few hundred bytes apart.
  for (; text.size() - at > 64; at += 64) {
    const std::uint64_t hits = tagStartsAvx2(bytes + at, lessThan, byLowHalf) |
                               std::uint64_t{tagStartsAvx2(bytes + at + 32, lessThan, byLowHalf)}
                                   << 32;
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  for (; text.size() - at > 32; at += 32) {
    const std::uint32_t hits = tagStartsAvx2(bytes + at, lessThan, byLowHalf);
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findSse2<kMeasures>(text, at);
}

#endif

}  // namespace

VectorWidth widestVectors() {
#if defined(NOTAVO_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return VectorWidth::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return VectorWidth::kSsse3;
  return VectorWidth::kSse2;
#elif defined(NOTAVO_VECTORS16)
  return VectorWidth::kSsse3;
#else
  return VectorWidth::kScalar;
#endif
}

namespace {

// The search for vectors of one width, from any place.
using Search = std::size_t (*)(std::string_view, std::size_t);
template <Search kSearch>
std::size_t fromAnywhere(std::string_view text, std::size_t from) {
  return from < text.size() ? kSearch(text, from) : std::string_view::npos;
}
template <Measures kMeasures>
Search searchFor(VectorWidth width) {
  switch (width) {
#if defined(NOTAVO_X86)
    case VectorWidth::kAvx2:
      return fromAnywhere<findAvx2<kMeasures>>;
#endif
#if defined(NOTAVO_VECTORS16)
    case VectorWidth::kSsse3:
    case VectorWidth::kSse2:
      return fromAnywhere<findSse2<kMeasures>>;
#endif
    default:
      return fromAnywhere<findScalar<kMeasures>>;
  }
}
Search searchFor(VectorWidth width, Measures measures) {
  return measures == Measures::kStop ? searchFor<Measures::kStop>(width)
                                     : searchFor<Measures::kPass>(width);
}

// Chosen once, by what the processor running the binary has, before the
// first score is read: stopping at measures, and passing them.
const Search kSearches[2] = {searchFor<Measures::kStop>(widestVectors()),
                             searchFor<Measures::kPass>(widestVectors())};

}  // namespace

std::size_t findTagOfInterestUsing(VectorWidth width, std::string_view text, std::size_t from,
                                   Measures measures) {
  return searchFor(width, measures)(text, from);
}

TagOfInterestSearch tagOfInterestSearch(Measures measures) {
  return kSearches[measures == Measures::kStop ? 0 : 1];
}

std::size_t findTagStop(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i greater = _mm_set1_epi8('>'), less = _mm_set1_epi8('<');
  const __m128i feed = _mm_set1_epi8('\n');
  for (; text.size() - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, greater), _mm_cmpeq_epi8(bytes, less)),
                     _mm_cmpeq_epi8(bytes, feed))));
    if (stops != 0) return at + static_cast<unsigned>(std::countr_zero(stops));
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == '>' || text[at] == '<' || text[at] == '\n') break;
  }
  return at;
}

void LineEndCounter::add(std::string_view text) {
  if (text.empty()) return;
  if (carriageReturnLast_ && text.front() != '\n') ++count_;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n') {
      ++count_;
    } else if (c == '\r' && at + 1 < text.size() && text[at + 1] != '\n') {
      ++count_;
    }
  }
  carriageReturnLast_ = text.back() == '\r';
}

}  // namespace notavo
