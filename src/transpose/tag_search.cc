#include "transpose/tag_search.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOTAVO_X86 1
#endif

namespace notavo {

namespace {

bool startsTagOfInterest(char next) {
  return next == '!' || next == '?' || next == 'p' || next == 'm';
}

// The byte by byte search, for the tail of a text and for other processors.
std::size_t findScalar(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    if (text[at] != '<') continue;
    if (at + 1 == text.size() || startsTagOfInterest(text[at + 1])) return at;
  }
  return std::string_view::npos;
}

#if defined(NOTAVO_X86)

// Sixteen bytes at a time: a mask of the '<'s and of the bytes behind them
// that matter.
__attribute__((target("sse2"))) std::size_t findSse2(std::string_view text, std::size_t at) {
  const char* const bytes = text.data();
  const __m128i lessThan = _mm_set1_epi8('<');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i question = _mm_set1_epi8('?');
  const __m128i p = _mm_set1_epi8('p');
  const __m128i m = _mm_set1_epi8('m');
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
  return findScalar(text, at);
}

// The same, thirty-two bytes at a time.
__attribute__((target("avx2"))) std::size_t findAvx2(std::string_view text, std::size_t at) {
  const char* const bytes = text.data();
  const __m256i lessThan = _mm256_set1_epi8('<');
  const __m256i bang = _mm256_set1_epi8('!');
  const __m256i question = _mm256_set1_epi8('?');
  const __m256i p = _mm256_set1_epi8('p');
  const __m256i m = _mm256_set1_epi8('m');
  for (; text.size() - at > 32; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const auto lessThans =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, lessThan)));
    if (lessThans == 0) continue;  // most blocks of a score hold no tag at all
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
    const __m256i wanted = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(next, bang), _mm256_cmpeq_epi8(next, question)),
        _mm256_or_si256(_mm256_cmpeq_epi8(next, p), _mm256_cmpeq_epi8(next, m)));
    const auto hits = lessThans & static_cast<unsigned>(_mm256_movemask_epi8(wanted));
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return findSse2(text, at);
}

constexpr std::size_t kMostSeconds = 12;

// A '<' followed by any of the N bytes of `seconds`, thirty-two bytes at a
// time; npos with `at` where the last bytes, fewer than 33, are left to look
// at.
template <std::size_t N>
__attribute__((target("avx2"))) std::size_t findAnyAvx2(std::string_view text, std::size_t& at,
                                                       std::string_view seconds) {
  const char* const bytes = text.data();
  const __m256i lessThan = _mm256_set1_epi8('<');
  __m256i wantedBytes[N];
  for (std::size_t i = 0; i < N; ++i) wantedBytes[i] = _mm256_set1_epi8(seconds[i]);
  for (; text.size() - at > 32; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const auto lessThans =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, lessThan)));
    if (lessThans == 0) continue;
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
    __m256i wanted = _mm256_cmpeq_epi8(next, wantedBytes[0]);
    for (std::size_t i = 1; i < N; ++i) {
      wanted = _mm256_or_si256(wanted, _mm256_cmpeq_epi8(next, wantedBytes[i]));
    }
    const auto hits = lessThans & static_cast<unsigned>(_mm256_movemask_epi8(wanted));
    if (hits != 0) return at + static_cast<unsigned>(std::countr_zero(hits));
  }
  return std::string_view::npos;
}

// The search for a set of `seconds.size()` bytes; only the sets the full mode
// asks for have one.
std::size_t findAnyAvx2Sized(std::string_view text, std::size_t& at, std::string_view seconds) {
  switch (seconds.size()) {
    case 7:
      return findAnyAvx2<7>(text, at, seconds);
    case 8:
      return findAnyAvx2<8>(text, at, seconds);
    case 9:
      return findAnyAvx2<9>(text, at, seconds);
    default: {
      // Any other set of up to twelve, its first byte repeated.
      std::array<char, kMostSeconds> all{};
      for (std::size_t i = 0; i < kMostSeconds; ++i) all[i] = seconds[i < seconds.size() ? i : 0];
      return findAnyAvx2<kMostSeconds>(text, at, std::string_view(all.data(), all.size()));
    }
  }
}

using FindFunction = std::size_t (*)(std::string_view, std::size_t);

// Chosen once, by what the processor running the binary has.
FindFunction chooseFind() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? findAvx2 : findSse2;
}

#endif

}  // namespace

std::size_t findTagOfInterest(std::string_view text, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
#if defined(NOTAVO_X86)
  static const FindFunction find = chooseFind();
  return find(text, from);
#else
  return findScalar(text, from);
#endif
}

std::size_t findTagStartingWith(std::string_view text, std::size_t from,
                                std::string_view seconds) {
  if (from >= text.size()) return std::string_view::npos;
#if defined(NOTAVO_X86)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && !seconds.empty() && seconds.size() <= kMostSeconds) {
    const std::size_t found = findAnyAvx2Sized(text, from, seconds);
    if (found != std::string_view::npos) return found;
  }
#endif
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] != '<') continue;
    if (at + 1 == text.size() || seconds.find(text[at + 1]) != std::string_view::npos) return at;
  }
  return std::string_view::npos;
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
