// Walks the tags of a short stretch of a score, one by one, passing over
// comments, CDATA sections, processing instructions and declarations: enough
// XML to read the small elements a musician's transposition rewrites (a key,
// a chord symbol, a note's notations) once they are held whole.
#ifndef NOTAVO_STREAM_TAG_WALKER_H_
#define NOTAVO_STREAM_TAG_WALKER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "stream/byte_words.h"
#include "stream/xml_text.h"

namespace notavo {

struct Tag {
  enum class Kind { kStart, kEnd, kEmpty };
  Kind kind = Kind::kStart;
  std::string_view name;
  std::size_t start = 0;        // its '<'
  std::size_t end = 0;          // past its '>'
  std::string_view attributes;  // between the name and the closing '>' or "/>"
};

// Where a tag that starts with '<' at `at` ends (past its '>', quoted
// attribute values passed over); nothing when `text` ends first.
std::optional<std::size_t> tagEnd(std::string_view text, std::size_t at);

// The tag (not markup) whose '<' is at `lt`; nothing when `text` ends inside
// it. (Inline: it is the walker's step.)
inline std::optional<Tag> tagAt(std::string_view text, std::size_t lt) {
  const std::optional<std::size_t> end = tagEnd(text, lt);
  if (!end) return std::nullopt;
  Tag tag;
  tag.start = lt;
  tag.end = *end;
  std::size_t nameStart = lt + 1;
  std::size_t inner = *end - 1;  // the '>'
  if (text[nameStart] == '/') {
    tag.kind = Tag::Kind::kEnd;
    ++nameStart;
  } else if (inner > nameStart && text[inner - 1] == '/') {
    tag.kind = Tag::Kind::kEmpty;
    --inner;
  }
  const std::size_t nameEnd = nameEndAt(text, nameStart, inner);
  // nameStart <= nameEnd <= inner < end: within the text.
  tag.name = std::string_view(text.data() + nameStart, nameEnd - nameStart);
  tag.attributes = std::string_view(text.data() + nameEnd, inner - nameEnd);
  return tag;
}

// The size of the end tag of `name` that `rest` starts with ("</name>",
// blanks allowed before its '>'); nothing when `rest` starts otherwise.
std::optional<std::size_t> endTagSize(std::string_view rest, std::string_view name);

class TagWalker {
 public:
  TagWalker(std::string_view text, std::size_t from) : text_(text), pos_(from) {}

  // The next tag; nothing at the end of the text, or when the text ends
  // inside a tag or markup.
  std::optional<Tag> next();
  // Where walking stands: past the last tag given.
  std::size_t position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_;
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_TAG_WALKER_H_
