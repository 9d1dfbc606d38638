// Small readers that find a tag in a line and take a value from behind it.
// They work on bytes and know nothing of XML: a tag is a fixed byte text.
#ifndef NOTAVO_TRANSPOSE_TAG_READERS_H_
#define NOTAVO_TRANSPOSE_TAG_READERS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace notavo {

// Column (0-based offset) of the first occurrence of `tag` in `line` at or
// after `from`, case-sensitive; nothing when it does not occur.
std::optional<std::size_t> findTag(std::string_view line, std::string_view tag,
                                   std::size_t from = 0);

// The byte right behind `tag` found at `column`: the first byte of the
// element's content. A tag that ends the line gives '\0'.
char charAfterTag(std::string_view line, std::size_t column, std::string_view tag);

// XML white space; the blanks that indent a line; the bytes that end a tag's
// name.
inline bool isXmlSpace(char c) {
  // Most bytes tested are no space at all: one compare tells.
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isNameEnd(char c) { return isXmlSpace(c) || c == '>' || c == '/'; }

// `text` without XML white space at either end.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// `value` with one more decimal digit behind it, staying at the largest
// 32-bit value once it would pass it.
std::int32_t joinDigit(std::int32_t value, int digit);

// All the decimal digits of `text` joined into one number, every other byte
// skipped: "12\">" gives 12, "3\" width=\"120\">" gives 3120. A value that
// would not fit in 32 bits stays at the largest one.
std::int32_t digitsOf(std::string_view text);

// digitsOf the text behind `tag` found at `column`, to the end of the line;
// nothing behind the tag (the tag reaching past the line) gives 0.
std::int32_t numberAfterTag(std::string_view line, std::size_t column, std::string_view tag);

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_TAG_READERS_H_
