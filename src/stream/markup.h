// The markup that hides tags from a search for '<': comments, CDATA sections
// and processing instructions. Every reader of tags tells them and finds
// their end here.
#ifndef NOTAVO_STREAM_MARKUP_H_
#define NOTAVO_STREAM_MARKUP_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace notavo {

enum class Markup { kNone, kComment, kCData, kProcessingInstruction };

// What the '<' at the start of `rest` opens: kNone for a tag or a
// declaration; nothing while `rest` ends before the bytes that tell.
std::optional<Markup> markupAt(std::string_view rest);

// How many bytes open it ("<!--", "<![CDATA[", "<?") and close it ("-->",
// "]]>", "?>").
std::size_t openerSizeOf(Markup markup);
std::string_view terminatorOf(Markup markup);

// Where `markup`, whose content goes on at `from`, ends in `text` (past its
// terminator); nothing when the text ends first, with `from` moved on as far
// as the next text need be looked at from (a terminator may be cut).
std::optional<std::size_t> markupEnd(std::string_view text, Markup markup, std::size_t& from);

}  // namespace notavo

#endif  // NOTAVO_STREAM_MARKUP_H_
