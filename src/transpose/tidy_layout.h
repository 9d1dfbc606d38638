// The layouts of the tidy pitch elements read last. A score lays its pitch
// elements out alike, so a new one is told by comparing its bytes, all but
// its letter and octave digit, with an earlier one's, sixteen at a time,
// instead of reading it line by line.
#ifndef NOTAVO_TRANSPOSE_TIDY_LAYOUT_H_
#define NOTAVO_TRANSPOSE_TIDY_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "transpose/tidy_pitch.h"

namespace notavo {

class TidyLayouts {
 public:
  // The longest element kept, from the line end before its start tag to
  // past "</pitch>".
  static constexpr std::size_t kLongest = 160;

  // The pitch element whose start tag stands at `start`, when its bytes are
  // those of an element kept but for the letter and the octave digit: where
  // its parts stand, as readTidyPitch gives them. Nothing otherwise.
  std::optional<TidyPitch> match(std::string_view text, std::size_t start);
  // Keeps the layout of the tidy element `pitch` of `text`, whose start tag
  // stands at `start`, as read, in place of the layout kept longest.
  void keep(std::string_view text, std::size_t start, const TidyPitch& pitch);

 private:
  static constexpr std::size_t kKept = 4;
  static constexpr std::size_t kChunks = kLongest / 16;
  struct Layout {
    std::array<char, kLongest> bytes{};  // from the line end before the start tag
    std::size_t length = 0;              // 0 for none yet
    // For each sixteen bytes compared (the last ones ending with the
    // element), a bit for each byte not compared: the letter and the digit.
    std::array<std::uint16_t, kChunks> skipped{};
    std::array<unsigned char, kChunks> chunkAt{};  // where each sixteen start
    std::size_t chunks = 0;
    TidyPitch pitch;  // counted from the start tag
  };
  static bool matches(const Layout& layout, std::string_view element);

  std::array<Layout, kKept> layouts_;
  std::size_t next_ = 0;  // the layout let go next
  std::size_t last_ = 0;  // the layout matched last, tried first
};

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_TIDY_LAYOUT_H_
