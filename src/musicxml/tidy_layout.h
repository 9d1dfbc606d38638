// The layouts of the tidy pitch elements read last. A score lays its pitch
// elements out alike, so a new one is told by comparing its bytes, all but
// its letter and octave digit, with an earlier one's, thirty-two at a time,
// instead of reading it line by line.
#ifndef NOTAVO_MUSICXML_TIDY_LAYOUT_H_
#define NOTAVO_MUSICXML_TIDY_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "musicxml/kept_in_turn.h"
#include "musicxml/tidy_pitch.h"
#include "stream/tag_search.h"

namespace notavo {

// The longest element kept, from the line end before its start tag to past
// "</pitch>": room for four lines indented by twenty.
inline constexpr std::size_t kLongestKeptLayout = 192;

// What a kept layout tells of every element laid out so.
struct KeptLayout {
  TidyPitch pitch;                      // where its parts stand, counted from the start tag
  std::optional<std::size_t> alterRow;  // its alter's row in the pitch table, if it keeps it
  // The line a sharp has in it: the step's indentation, "<alter>1</alter>"
  // and the line end.
  static constexpr std::size_t kSharpLineRoom = kLongestKeptLayout + 18;
  std::array<char, kSharpLineRoom> sharpLine{};
  std::size_t sharpLineLength = 0;
  std::string_view sharp() const { return std::string_view(sharpLine.data(), sharpLineLength); }
  // The same for a flat: "<alter>-1</alter>", one byte longer.
  std::array<char, kSharpLineRoom + 1> flatLine{};
  std::string_view flat() const { return std::string_view(flatLine.data(), sharpLineLength + 1); }
  // Whether plain mode rewrites the alter line of an element laid out so
  // for a pitch moved to a natural (0) or a sharp (1): not where it reads as
  // the new one would. The line, with its line end, is `alterLineLength`
  // bytes from the step line's end (none for an element without one).
  std::array<bool, 2> alterChanges{};
  std::size_t alterLineLength = 0;
};

class TidyLayouts {
 public:
  static constexpr std::size_t kLongest = kLongestKeptLayout;

  // Compares with the widest vectors `width` allows (the processor's own by
  // default).
  explicit TidyLayouts(VectorWidth width = widestVectors());

  // The kept layout of the pitch element whose start tag stands at `start`,
  // when its bytes are those of an element kept but for the letter and the
  // octave digit; null otherwise. Its parts stand where readTidyPitch finds
  // them.
  const KeptLayout* match(std::string_view text, std::size_t start) {
    if (start == 0 || start > text.size()) return nullptr;
    // Every layout has a blank or a line end before the start tag: a compact
    // element is told at once.
    const char before = text[start - 1];
    if (before != ' ' && before != '\t' && before != '\n') return nullptr;
    return (this->*find_)(text, start);
  }
  // Keeps the layout of the tidy element `pitch` of `text`, whose start tag
  // stands at `start`, as read, in place of the layout kept longest: the
  // layout kept, which the element then matches, or null for an element too
  // long to keep.
  const KeptLayout* keep(std::string_view text, std::size_t start, const TidyPitch& pitch);

 private:
  static constexpr std::size_t kKept = 4;
  static constexpr std::size_t kChunks = kLongest / 32;
  static constexpr std::size_t kShortChunks = 4;  // compared for every layout
  struct Layout {
    std::array<char, kLongest> bytes{};  // from the line end before the start tag
    std::size_t length = 0;              // 0 for none yet
    std::size_t before = 0;              // the bytes before the start tag: line end, indentation
    // For each thirty-two bytes compared (the last ones ending with the
    // element), a bit for each byte not compared: the letter and the digit,
    // and every byte of a chunk the element does not reach.
    std::array<std::uint32_t, kChunks> skipped{};
    std::array<unsigned char, kChunks> chunkAt{};  // where each thirty-two start
    KeptLayout kept;
  };
  template <typename Equal>
  static bool laidOutAs(const Layout& layout, std::string_view text, std::size_t start,
                        Equal equal);
  template <typename Equal>
  const KeptLayout* find(std::string_view text, std::size_t start, Equal equal);
  template <typename Equal>
  const KeptLayout* findAnother(std::string_view text, std::size_t start, Equal equal);
  const KeptLayout* findAvx2(std::string_view text, std::size_t start);
  const KeptLayout* findSse2(std::string_view text, std::size_t start);
  const KeptLayout* findScalar(std::string_view text, std::size_t start);

  // The compare for the vectors chosen, one of the three above.
  const KeptLayout* (TidyLayouts::*find_)(std::string_view text, std::size_t start);
  std::array<Layout, kKept> layouts_;
  KeptInTurn<kKept> slots_;  // which layouts hold one, which is let go next
  std::size_t last_ = 0;     // the layout matched last, tried first
  std::size_t before_ = 0;   // the one matched before it, tried next
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_TIDY_LAYOUT_H_
