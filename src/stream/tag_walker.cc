#include "stream/tag_walker.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stream/byte_words.h"
#include "stream/markup.h"
#include "stream/xml_text.h"

namespace notavo {

std::optional<std::size_t> tagEnd(std::string_view text, std::size_t at) {
  char quote = '\0';
  const char* const bytes = text.data();
  std::size_t i = at + 1;
#if defined(__SSE2__)
  // Sixteen bytes at a time up to the first '>' or quote: most tags have
  // no quote before their end.
  const __m128i greater = _mm_set1_epi8('>'), doubleQuote = _mm_set1_epi8('"'),
                singleQuote = _mm_set1_epi8('\'');
  for (; i < text.size() && text.size() - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(chunk, greater),
        _mm_or_si128(_mm_cmpeq_epi8(chunk, doubleQuote), _mm_cmpeq_epi8(chunk, singleQuote)))));
    if (stops == 0) continue;
    i += static_cast<unsigned>(std::countr_zero(stops));
    if (bytes[i] == '>') return i + 1;
    break;  // a quote: byte by byte from it
  }
#endif
  for (; i < text.size(); ++i) {
    // Names and plain attributes: straight on.
    if (quote == '\0' && bytes[i] != '>' && bytes[i] != '"' && bytes[i] != '\'') continue;
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> endTagSize(std::string_view rest, std::string_view name) {
  if (rest.size() < 3 + name.size() || rest[0] != '<' || rest[1] != '/' ||
      !startsWithShort(rest.substr(2), name)) {
    return std::nullopt;
  }
  std::size_t after = 2 + name.size();
  while (after < rest.size() && isXmlSpace(rest[after])) ++after;
  if (after == rest.size() || rest[after] != '>') return std::nullopt;
  return after + 1;
}

std::optional<Tag> TagWalker::next() {
  for (;;) {
    // Tags stand a few bytes apart: an inline search beats a library call.
    const std::size_t lt = findByte(text_, pos_, '<');
    if (lt == text_.size()) {
      pos_ = text_.size();
      return std::nullopt;
    }
    const std::string_view rest = text_.substr(lt);
    if (rest.size() < 2 || rest[1] == '!' || rest[1] == '?') {
      // Markup, a declaration, or a text that ends before it can be told.
      const std::optional<Markup> markup = markupAt(rest);
      std::optional<std::size_t> end;
      if (markup == Markup::kNone) {
        const std::size_t close = text_.find('>', lt);
        if (close != std::string_view::npos) end = close + 1;
      } else if (markup) {
        std::size_t from = lt + openerSizeOf(*markup);
        end = markupEnd(text_, *markup, from);
      }
      if (!end) {
        pos_ = lt;
        return std::nullopt;
      }
      pos_ = *end;
      continue;
    }
    const std::optional<Tag> tag = tagAt(text_, lt);
    pos_ = tag ? tag->end : lt;
    return tag;
  }
}

}  // namespace notavo
