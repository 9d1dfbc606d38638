#include "musicxml/tidy_layout.h"

#include <algorithm>
#include <cstring>

#include "musicxml/pitch_memo.h"
#include "stream/vectors.h"

namespace notavo {

namespace {

constexpr std::size_t kChunk = 32;

// Where the `chunk`th thirty-two bytes of an element of `length` bytes (at
// least 32) start: every thirty-two, the last ones ending with the element.
std::size_t chunkStart(std::size_t chunk, std::size_t length) {
  const std::size_t at = chunk * kChunk;
  return at + kChunk <= length ? at : length - kChunk;
}

// The bit of the thirty-two bytes from `at` in which `place` stands.
std::uint32_t bitOf(std::size_t place, std::size_t at) {
  return place >= at && place < at + kChunk ? std::uint32_t{1} << (place - at) : 0u;
}

// A mask of the thirty-two bytes from `a` and `b` that are equal, byte by
// byte.
std::uint32_t equalScalar(const char* a, const char* b) {
  std::uint32_t mask = 0;
  for (unsigned i = 0; i < kChunk; ++i) mask |= a[i] == b[i] ? std::uint32_t{1} << i : 0u;
  return mask;
}

#if defined(NOTAVO_VECTORS16)
NOTAVO_TARGET("sse2") inline std::uint32_t equalSse2(const char* a, const char* b) {
  const auto half = [](const char* x, const char* y) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)))));
  };
  return half(a, b) | half(a + 16, b + 16) << 16;
}
#endif

#if defined(NOTAVO_X86)
NOTAVO_TARGET("avx2") inline std::uint32_t equalAvx2(const char* a, const char* b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)));
}
#endif

}  // namespace

// Whether the element whose start tag stands at `start` is laid out as
// `layout`, compared by `equal` from the line end before the start tag: all
// chunks of each, a mask of the equal bytes of each, so that the compare
// does not branch.
template <typename Equal>
[[gnu::always_inline]] inline bool TidyLayouts::laidOutAs(const Layout& layout,
                                                          std::string_view text, std::size_t start,
                                                          Equal equal) {
  // (Within the text: its length is checked first. Unused chunks compare
  // the first again.)
  if (layout.before > start || layout.length > text.size() - (start - layout.before)) {
    return false;
  }
  const char* const element = text.data() + (start - layout.before);
  // Told apart first by where "</pitch>" ends, which is where they differ
  // most: their last eight bytes.
  if (std::memcmp(element + layout.length - 8, layout.bytes.data() + layout.length - 8, 8) != 0) {
    return false;
  }
  std::uint32_t all = ~std::uint32_t{0};
  // Most layouts fit in the first four chunks; a wide one takes the rest.
#pragma GCC unroll 4
  for (std::size_t i = 0; i < kShortChunks; ++i) {
    const std::size_t at = layout.chunkAt[i];
    all &= equal(element + at, layout.bytes.data() + at) | layout.skipped[i];
  }
  if (layout.length > kShortChunks * kChunk) {
    for (std::size_t i = kShortChunks; i < kChunks; ++i) {
      const std::size_t at = layout.chunkAt[i];
      all &= equal(element + at, layout.bytes.data() + at) | layout.skipped[i];
    }
  }
  return all == ~std::uint32_t{0};
}

// The kept layout the element whose start tag stands at `start` has. Most
// elements are laid out as the one before, or as the one before that (a
// note with an alter line and one without, in turn): those two are tried
// first, then the other layouts kept in a function of
// their own. No two layouts kept match the same element, so the order
// changes only how soon it is found.
template <typename Equal>
[[gnu::always_inline]] inline const KeptLayout* TidyLayouts::find(std::string_view text,
                                                                  std::size_t start, Equal equal) {
  if (slots_.filled() == 0) return nullptr;
  if (laidOutAs(layouts_[last_], text, start, equal)) return &layouts_[last_].kept;
  if (before_ != last_ && laidOutAs(layouts_[before_], text, start, equal)) {
    std::swap(last_, before_);
    return &layouts_[last_].kept;
  }
  return findAnother(text, start, equal);
}

template <typename Equal>
[[gnu::noinline]] const KeptLayout* TidyLayouts::findAnother(std::string_view text,
                                                             std::size_t start, Equal equal) {
  for (std::size_t index = 0; index < slots_.filled(); ++index) {
    if (index == last_ || index == before_) continue;
    if (laidOutAs(layouts_[index], text, start, equal)) {
      before_ = last_;
      last_ = index;
      return &layouts_[index].kept;
    }
  }
  return nullptr;
}

#if defined(NOTAVO_X86)
NOTAVO_TARGET("avx2")
const KeptLayout* TidyLayouts::findAvx2(std::string_view text, std::size_t start) {
  return find(text, start, equalAvx2);
}
#else
const KeptLayout* TidyLayouts::findAvx2(std::string_view text, std::size_t start) {
  return findScalar(text, start);
}
#endif
#if defined(NOTAVO_VECTORS16)
NOTAVO_TARGET("sse2")
const KeptLayout* TidyLayouts::findSse2(std::string_view text, std::size_t start) {
  return find(text, start, equalSse2);
}
#else
const KeptLayout* TidyLayouts::findSse2(std::string_view text, std::size_t start) {
  return findScalar(text, start);
}
#endif
const KeptLayout* TidyLayouts::findScalar(std::string_view text, std::size_t start) {
  return find(text, start, equalScalar);
}

TidyLayouts::TidyLayouts(VectorWidth width)
    : find_(width == VectorWidth::kAvx2 ? &TidyLayouts::findAvx2
            : width == VectorWidth::kSse2 || width == VectorWidth::kSsse3
                ? &TidyLayouts::findSse2
                : &TidyLayouts::findScalar) {}

const KeptLayout* TidyLayouts::keep(std::string_view text, std::size_t start,
                                    const TidyPitch& pitch) {
  // From the line end before the start tag, which readTidyPitch has found.
  const std::size_t before = 1 + pitch.pitchIndent;
  if (start < before || pitch.end > text.size() || pitch.end < start) return nullptr;
  const std::size_t from = start - before;
  const std::size_t length = pitch.end - from;
  if (length > kLongest || length < kChunk || text[from] != '\n') return nullptr;
  constexpr std::string_view kOpen = "<step>";
  if (pitch.letter < pitch.indentStart + kOpen.size()) return nullptr;
  // The step's indentation, then the alter line, as a sharp is written.
  const std::string_view indent =
      text.substr(pitch.indentStart, pitch.letter - kOpen.size() - pitch.indentStart);
  const std::string_view line = pitch.crlf ? "<alter>1</alter>\r\n" : "<alter>1</alter>\n";
  if (indent.size() + line.size() > KeptLayout::kSharpLineRoom) return nullptr;
  // The element then matches it: it is the layout matched last.
  before_ = last_;
  last_ = slots_.take();
  Layout& layout = layouts_[last_];
  std::memcpy(layout.bytes.data(), text.data() + from, length);
  layout.length = length;
  layout.before = before;
  const std::size_t chunks = (length + kChunk - 1) / kChunk;
  for (std::size_t chunk = 0; chunk < kChunks; ++chunk) {
    if (chunk >= chunks) {  // compares the first again, whatever it holds
      layout.chunkAt[chunk] = 0;
      layout.skipped[chunk] = ~std::uint32_t{0};
      continue;
    }
    const std::size_t at = chunkStart(chunk, length);
    layout.chunkAt[chunk] = static_cast<unsigned char>(at);
    layout.skipped[chunk] = bitOf(pitch.letter - from, at) | bitOf(pitch.digit - from, at);
  }
  KeptLayout& kept = layout.kept;
  kept.pitch = movedTo(pitch, start, 0);
  const std::string_view alter = text.substr(pitch.alterStart, pitch.alterEnd - pitch.alterStart);
  const bool alterIsSharp = pitch.hasAlter && alter == "1";
  kept.alterRow = PitchMemo::alterRow(alter, pitch.hasAlter);
  std::copy(indent.begin(), indent.end(), kept.sharpLine.begin());
  std::copy(line.begin(), line.end(), kept.sharpLine.begin() + indent.size());
  kept.sharpLineLength = indent.size() + line.size();
  const std::string_view flatLine = pitch.crlf ? "<alter>-1</alter>\r\n" : "<alter>-1</alter>\n";
  std::copy(indent.begin(), indent.end(), kept.flatLine.begin());
  std::copy(flatLine.begin(), flatLine.end(), kept.flatLine.begin() + indent.size());
  kept.alterChanges = {pitch.hasAlter, !alterIsSharp};
  kept.alterLineLength = pitch.hasAlter ? pitch.alterLineEnd - pitch.afterStep : 0;
  return &kept;
}

}  // namespace notavo
