#include "musicxml/first_key.h"

#include "musicxml/pitch_reader.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kKeyTag = "<key";
constexpr std::string_view kKeyEndTag = "</key>";
constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";

// Reads the fifths and mode of a whole key element.
KeySignature readKey(std::string_view element) {
  KeySignature key;
  TagWalker walker(element, 0);
  std::string_view open;
  std::size_t openEnd = 0;
  while (const std::optional<Tag> tag = walker.next()) {
    if (tag->kind == Tag::Kind::kStart) {
      open = tag->name;
      openEnd = tag->end;
    } else if (tag->kind == Tag::Kind::kEnd && tag->name == open) {
      const std::string_view content = contentBetween(element, openEnd, tag->start).text;
      if (open == "fifths") key.fifths = parseWholeNumber(content).value_or(0);
      if (open == "mode") key.mode = std::string(content);
    }
  }
  return key;
}

}  // namespace

bool FirstKeyFinder::feed(std::string_view piece) {
  if (found_) return true;
  carry_.append(piece);
  while (!inKey_) {
    if (inComment_) {
      // A key written inside a comment is no key.
      const std::size_t close = carry_.find(kCommentEnd);
      if (close == std::string::npos) {
        // The next piece may finish a "-->" begun here.
        carry_.erase(0, carry_.size() > 2 ? carry_.size() - 2 : 0);
        return false;
      }
      carry_.erase(0, close + kCommentEnd.size());
      inComment_ = false;
    }
    const std::size_t comment = carry_.find(kCommentStart);
    for (std::size_t at = carry_.find(kKeyTag); at < comment && at != std::string::npos;
         at = carry_.find(kKeyTag, at + 1)) {
      if (at + kKeyTag.size() == carry_.size()) {
        carry_.erase(0, at);  // the byte that tells "<key>" from "<key-…" is to come
        return false;
      }
      if (isNameEnd(carry_[at + kKeyTag.size()])) {
        carry_.erase(0, at);
        inKey_ = true;
        break;
      }
    }
    if (inKey_) break;
    if (comment != std::string::npos) {
      carry_.erase(0, comment + kCommentStart.size());
      inComment_ = true;
      continue;
    }
    // Only a "<key" or "<!--" cut by the end of the piece matters.
    carry_.erase(0, carry_.size() > kKeyTag.size() ? carry_.size() - kKeyTag.size() : 0);
    return false;
  }
  const std::size_t end = carry_.find(kKeyEndTag);
  const bool empty = carry_.find("/>") < carry_.find('>');
  if (end == std::string::npos && !empty) {
    if (carry_.size() > kLongestPitchElement) found_ = true;  // no key a note can be read from
    return found_;
  }
  if (!empty) key_ = readKey(std::string_view(carry_).substr(0, end + kKeyEndTag.size()));
  found_ = true;
  carry_.clear();
  return true;
}

}  // namespace notavo
