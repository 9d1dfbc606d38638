// The searches of a musician's transposition and of the readers that look
// through a score first: the next '<' followed by a byte of a set, and the
// next end tag of a name or markup. Each with the widest vectors the
// processor has (WebAssembly's SIMD in the page).
#ifndef NOTAVO_STREAM_TAG_SET_SEARCH_H_
#define NOTAVO_STREAM_TAG_SET_SEARCH_H_

#include <cstddef>
#include <string_view>

#include "stream/tag_search.h"

namespace notavo {

// A set of bytes that may follow '<' in the tags a search stops at, with
// the tables the vector search looks them up in.
class TagSet {
 public:
  explicit TagSet(std::string_view seconds);
  bool contains(char c) const;

  // Indexed by a byte's low four bits: a bit for each high four bits (0 to
  // 7) with which the byte is in the set; twice, for both lanes.
  alignas(32) unsigned char byLowBits[32] = {};
  // Where no two bytes of the set but one pair share their low four bits:
  // indexed by those bits, the one byte of the set that has them (a byte
  // that matches none where none has), twice; and the byte left over (or
  // one of the table again). A byte is in the set when it is the one its
  // low bits look up, or the one left over.
  bool byOneLookup = false;
  alignas(32) unsigned char byteOfLowBits[32] = {};
  char leftOver = 0;
};

// The same for the tags a musician's transposition looks at as well: a '<'
// followed by a byte of `set`, or a '<' that ends `text`.
std::size_t findTagStartingWith(std::string_view text, std::size_t from, const TagSet& set);
// findTagStartingWith with vectors of `width`, which the processor must have.
std::size_t findTagStartingWithUsing(VectorWidth width, std::string_view text, std::size_t from,
                                     const TagSet& set);

// Where, at or after `from`, the next '<' stands that `name` follows (the
// name's end is the caller's to tell); npos when there is none whole in the
// text. Uses the widest vectors the processor has.
std::size_t findTagNamed(std::string_view text, std::size_t from, std::string_view name);
// findTagNamed with vectors of `width`, which the processor must have.
std::size_t findTagNamedUsing(VectorWidth width, std::string_view text, std::size_t from,
                              std::string_view name);
// Where the next start tag of `name` ("<key>", "<key …", not "<key-step")
// stands in `text` at or after `from`; npos when none does, or when the
// text ends before the byte behind the name tells.
std::size_t findStartTag(std::string_view text, std::size_t from, std::string_view name);

// Where, at or after `from`, the next '<' stands that starts a comment, CDATA
// section, processing instruction or declaration ("<!", "<?") or an end tag
// whose name starts with `letter`; or a '<' or "</" that ends `text`, whose
// next byte is not known yet. npos when there is none. Uses the widest
// vectors the processor has.
std::size_t findEndTagOrMarkup(std::string_view text, std::size_t from, char letter);
// findEndTagOrMarkup with vectors of `width`, which the processor must have.
std::size_t findEndTagOrMarkupUsing(VectorWidth width, std::string_view text, std::size_t from,
                                    char letter);

}  // namespace notavo

#endif  // NOTAVO_STREAM_TAG_SET_SEARCH_H_
