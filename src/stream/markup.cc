/*
 * Tells which markup a '<' opens and searches for the terminator of that kind. A text may be cut
 * anywhere, so an empty answer means that more bytes are needed. The opener's size gives the place
 * behind it, where the search for the end can start.
 */
#include "stream/markup.h"

#include <algorithm>

namespace notavo {

namespace {

constexpr std::string_view kCommentOpener = "<!--";
constexpr std::string_view kCDataOpener = "<![CDATA[";

}  // namespace

std::optional<Markup> markupAt(std::string_view rest) {
  // rest[0] must be the '<': only the bytes behind it are tested for a '?' or '!'.
  if (rest.size() < 2) return std::nullopt;
  if (rest[1] == '?') return Markup::kProcessingInstruction;
  if (rest[1] != '!') return Markup::kNone;
  if (rest.starts_with(kCommentOpener)) return Markup::kComment;
  if (rest.starts_with(kCDataOpener)) return Markup::kCData;
  // "<!-" or "<![CD" may still become one.
  if (kCommentOpener.starts_with(rest) || kCDataOpener.starts_with(rest)) return std::nullopt;
  return Markup::kNone;  // a declaration
}

std::size_t openerSizeOf(Markup markup) {
  switch (markup) {
    case Markup::kComment:
      return kCommentOpener.size();
    case Markup::kCData:
      return kCDataOpener.size();
    case Markup::kProcessingInstruction:
      return 2;
    default:
      return 0;
  }
}

std::string_view terminatorOf(Markup markup) {
  switch (markup) {
    case Markup::kComment:
      return "-->";
    case Markup::kCData:
      return "]]>";
    case Markup::kProcessingInstruction:
      return "?>";
    default:
      return {};
  }
}

std::optional<std::size_t> markupEnd(std::string_view text, Markup markup, std::size_t& from) {
  const std::string_view terminator = terminatorOf(markup);
  const std::size_t close = text.find(terminator, from);
  if (close == std::string_view::npos) {
    // The next text may finish a terminator begun here.
    const std::size_t keep = terminator.size() - 1;
    // For "-->" in ten bytes ending in "--", from becomes 8, and a '>' arriving next completes it.
    // The max keeps from out of bytes already passed, such as the opener's own dashes.
    if (text.size() >= keep) from = std::max(from, text.size() - keep);
    return std::nullopt;
  }
  return close + terminator.size();
}

}  // namespace notavo
