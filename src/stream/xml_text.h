// Reading the small texts of XML: white space, a tag's attributes, an
// element's content, and character references. (The numbers an element
// holds are read by music/numbers.h.)
#ifndef NOTAVO_STREAM_XML_TEXT_H_
#define NOTAVO_STREAM_XML_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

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

// The value of attribute `name` in the attributes of a tag, without its
// quotes, and where it stands; nothing when the tag has none.
struct AttributeValue {
  std::string_view value;
  std::size_t start = 0;  // offset of the attribute's name in `attributes`
  std::size_t end = 0;    // past its closing quote
};
std::optional<AttributeValue> attributeOf(std::string_view attributes, std::string_view name);

// `value` with the five predefined entities (&amp; &lt; &gt; &quot; &apos;)
// and character references (&#x266D; &#9837;, written in UTF-8) resolved;
// any other '&' stays as it is.
std::string withEntitiesResolved(std::string_view value);

// The content of a simple element, without white space around it, and where
// it stands in the text.
struct Content {
  std::string_view text;
  std::size_t at = 0;
};
// The content between a start tag ending at `openEnd` and the end tag
// starting at `closeStart`.
Content contentBetween(std::string_view text, std::size_t openEnd, std::size_t closeStart);

}  // namespace notavo

#endif  // NOTAVO_STREAM_XML_TEXT_H_
