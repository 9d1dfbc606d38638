// The vector search of the hot path, the next tag the scanner must look at;
// where a tag stops; and the line ends before a place, for failure messages.
#ifndef NOTAVO_STREAM_TAG_SEARCH_H_
#define NOTAVO_STREAM_TAG_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace notavo {

// Whether a search stops at the tags that may start a measure, whose banner
// a trace shows, or passes them, where no trace is made.
enum class Measures { kStop, kPass };

// The search for the next tag that matters, chosen once for the processor
// (the widest vectors it has; WebAssembly's SIMD in the page) and for
// `measures`: where, at or after `from`, the next '<' stands that is
// followed by '!', '?', 'p' or, stopping at measures, 'm' (the only tags
// that can start a comment, CDATA section, processing instruction, pitch or
// measure), or a '<' that is the last byte of `text`, whose next byte is not
// known yet; npos when there is none.
using TagOfInterestSearch = std::size_t (*)(std::string_view text, std::size_t from);
TagOfInterestSearch tagOfInterestSearch(Measures measures);

// The vectors a search can use, narrowest first: none, sixteen bytes
// without a byte shuffle, sixteen with one (SSSE3, or WebAssembly's SIMD),
// thirty-two.
enum class VectorWidth { kScalar, kSse2, kSsse3, kAvx2 };
// The widest the processor running this has.
VectorWidth widestVectors();
// The same search with vectors of `width`, which the processor must have.
std::size_t findTagOfInterestUsing(VectorWidth width, std::string_view text, std::size_t from,
                                   Measures measures);

// Where the tag whose bytes go on at `from` stops: its '>', or a '<' or line
// feed that cuts it short; the end of the text when none comes.
std::size_t findTagStop(std::string_view text, std::size_t from);

// Counts line ends: a line feed, or a carriage return not followed by one.
// Feed it a text in pieces and it counts as if given the whole.
class LineEndCounter {
 public:
  void add(std::string_view text);
  // Line ends in everything added; a carriage return at the very end counts.
  std::uint64_t count() const { return count_ + (carriageReturnLast_ ? 1 : 0); }
  // Line ends in everything added, when `next` is the byte that follows.
  std::uint64_t countBefore(char next) const {
    return count_ + (carriageReturnLast_ && next != '\n' ? 1 : 0);
  }

 private:
  std::uint64_t count_ = 0;
  bool carriageReturnLast_ = false;
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_TAG_SEARCH_H_
