#include "transpose/tidy_layout.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notavo {

namespace {

// The line end and eight spaces before a tidy start tag, and the tag: the
// first sixteen bytes of every layout.
constexpr std::string_view kHead = "\n        <pitch>";
constexpr std::size_t kBefore = 9;

// Where the `chunk`th sixteen bytes of an element of `length` bytes start:
// every sixteen, the last ones ending with the element.
std::size_t chunkStart(std::size_t chunk, std::size_t length) {
  const std::size_t at = chunk * 16;
  return at + 16 <= length ? at : length - 16;
}

// The bits of the sixteen bytes from `at` in which `place` stands.
std::uint16_t bitOf(std::size_t place, std::size_t at) {
  return static_cast<std::uint16_t>(place >= at && place < at + 16 ? 1u << (place - at) : 0u);
}

// A mask of the sixteen bytes from `a` and `b` that are equal.
unsigned equalBytes(const char* a, const char* b) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
#else
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i) mask |= a[i] == b[i] ? 1u << i : 0u;
  return mask;
#endif
}

}  // namespace

// True when `element` holds the bytes of `layout`, but for the ones it
// skips; its first sixteen, the head, are known to.
bool TidyLayouts::matches(const Layout& layout, std::string_view element) {
  if (element.size() != layout.length) return false;
  for (std::size_t chunk = 1; chunk < layout.chunks; ++chunk) {
    const std::size_t at = layout.chunkAt[chunk];  // sixteen bytes within both
    if ((equalBytes(element.data() + at, layout.bytes.data() + at) | layout.skipped[chunk]) !=
        0xFFFFu) {
      return false;
    }
  }
  return true;
}

const KeptLayout* TidyLayouts::match(std::string_view text, std::size_t start) {
  if (start < kBefore || start > text.size()) return nullptr;
  const std::size_t from = start - kBefore;
  const std::size_t left = text.size() - from;
  if (left < kHead.size() || equalBytes(text.data() + from, kHead.data()) != 0xFFFFu) {
    return nullptr;
  }
  // Most elements are laid out as the one before.
  for (std::size_t tried = 0; tried < kKept; ++tried) {
    const std::size_t index = (last_ + tried) % kKept;
    const Layout& layout = layouts_[index];
    // (Within the text: its length was checked first.)
    if (layout.length == 0 || layout.length > left ||
        !matches(layout, std::string_view(text.data() + from, layout.length))) {
      continue;
    }
    last_ = index;
    return &layout.kept;
  }
  return nullptr;
}

void TidyLayouts::keep(std::string_view text, std::size_t start, const TidyPitch& pitch) {
  if (start < kBefore || pitch.end > text.size() || pitch.end < start) return;
  const std::size_t from = start - kBefore;
  const std::size_t length = pitch.end - from;
  if (length > kLongest || length < kHead.size()) return;
  constexpr std::string_view kOpen = "<step>";
  if (pitch.letter < pitch.indentStart + kOpen.size()) return;
  Layout& layout = layouts_[next_];
  next_ = (next_ + 1) % kKept;
  std::memcpy(layout.bytes.data(), text.data() + from, length);
  layout.length = length;
  layout.chunks = (length + 15) / 16;
  for (std::size_t chunk = 0; chunk < layout.chunks; ++chunk) {
    const std::size_t at = chunkStart(chunk, length);
    layout.chunkAt[chunk] = static_cast<unsigned char>(at);
    layout.skipped[chunk] =
        static_cast<std::uint16_t>(bitOf(pitch.letter - from, at) | bitOf(pitch.digit - from, at));
  }
  KeptLayout& kept = layout.kept;
  kept.pitch = movedTo(pitch, start, 0);
  kept.alterIsSharp =
      pitch.hasAlter && text.substr(pitch.alterStart, pitch.alterEnd - pitch.alterStart) == "1";
  // The step's indentation, then the alter line, as a sharp is written.
  const std::string_view indent =
      text.substr(pitch.indentStart, pitch.letter - kOpen.size() - pitch.indentStart);
  const std::string_view line = pitch.crlf ? "<alter>1</alter>\r\n" : "<alter>1</alter>\n";
  std::copy(indent.begin(), indent.end(), kept.sharpLine.begin());
  std::copy(line.begin(), line.end(), kept.sharpLine.begin() + indent.size());
  kept.sharpLineLength = indent.size() + line.size();
}

}  // namespace notavo
