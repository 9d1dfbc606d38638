// Walks the tags of a short stretch of a score, one by one, passing over
// comments, CDATA sections, processing instructions and declarations: enough
// XML to read the small elements a musician's transposition rewrites (a key,
// a chord symbol, a note's notations) once they are held whole.
#ifndef NOTAVO_TRANSPOSE_TAG_WALKER_H_
#define NOTAVO_TRANSPOSE_TAG_WALKER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

class TagWalker {
 public:
  TagWalker(std::string_view text, std::size_t from) : text_(text), pos_(from) {}

  // The next tag; nothing at the end of the text, or when the text ends
  // inside a tag or markup (then complete() is false).
  std::optional<Tag> next();
  bool complete() const { return complete_; }
  // Where walking stands: past the last tag given.
  std::size_t position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_;
  bool complete_ = true;
};

// The value of attribute `name` in the attributes of a tag, without its
// quotes, and where it stands; nothing when the tag has none.
struct AttributeValue {
  std::string_view value;
  std::size_t start = 0;  // offset of the attribute's name in `attributes`
  std::size_t end = 0;    // past its closing quote
};
std::optional<AttributeValue> attributeOf(std::string_view attributes, std::string_view name);

// The content of a simple element, without white space around it, and where
// it stands in the text.
struct Content {
  std::string_view text;
  std::size_t at = 0;
};
// The content between a start tag ending at `openEnd` and the end tag
// starting at `closeStart`.
Content contentBetween(std::string_view text, std::size_t openEnd, std::size_t closeStart);

// The whole number an element holds, such as a key's fifths; nothing for
// anything else or beyond a million.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_TAG_WALKER_H_
