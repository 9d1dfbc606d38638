#include "stream/tag_walker.h"

#include "stream/xml_text.h"

namespace notavo {

std::optional<std::size_t> tagEnd(std::string_view text, std::size_t at) {
  char quote = '\0';
  const char* const bytes = text.data();
  for (std::size_t i = at + 1; i < text.size(); ++i) {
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

std::optional<Tag> TagWalker::next() {
  for (;;) {
    // Tags stand a few bytes apart: a plain loop beats a library call.
    std::size_t lt = pos_;
    while (lt < text_.size() && text_[lt] != '<') ++lt;
    if (lt == text_.size()) {
      pos_ = text_.size();
      return std::nullopt;
    }
    const std::string_view rest = text_.substr(lt);
    if (rest.size() >= 2 && rest[1] != '!' && rest[1] != '?') {
      // A tag: the common case.
    } else {
      std::string_view terminator;
      if (rest.starts_with("<!--")) {
        terminator = "-->";
      } else if (rest.starts_with("<![CDATA[")) {
        terminator = "]]>";
      } else if (rest.starts_with("<?")) {
        terminator = "?>";
      }
      const bool mayBeMarkup = rest.size() < 9 && (std::string_view("<!--").starts_with(rest) ||
                                                   std::string_view("<![CDATA[").starts_with(rest));
      // Markup, a declaration, or a text that ends before it can be told.
      const std::size_t close = mayBeMarkup          ? std::string_view::npos
                                : terminator.empty() ? text_.find('>', lt)
                                                     : text_.find(terminator, lt + 2);
      if (close == std::string_view::npos) {
        pos_ = lt;
        return std::nullopt;
      }
      pos_ = close + (terminator.empty() ? 1 : terminator.size());
      continue;
    }
    const std::optional<std::size_t> end = tagEnd(text_, lt);
    if (!end) {
      pos_ = lt;
      return std::nullopt;
    }
    Tag tag;
    tag.start = lt;
    tag.end = *end;
    std::size_t nameStart = lt + 1;
    std::size_t inner = *end - 1;  // the '>'
    if (text_[nameStart] == '/') {
      tag.kind = Tag::Kind::kEnd;
      ++nameStart;
    } else if (inner > nameStart && text_[inner - 1] == '/') {
      tag.kind = Tag::Kind::kEmpty;
      --inner;
    }
    std::size_t nameEnd = nameStart;
    while (nameEnd < inner && !isNameEnd(text_[nameEnd])) ++nameEnd;
    tag.name = text_.substr(nameStart, nameEnd - nameStart);
    tag.attributes = text_.substr(nameEnd, inner - nameEnd);
    pos_ = *end;
    return tag;
  }
}

}  // namespace notavo
