// Keys in time. Within a measure a <backup> takes the file back in time, so a
// key signature written after one may stand, in time, before notes written
// ahead of it: where the <backup>s take the measure back to its start, the
// key holds for the whole measure. These find such keys in the bytes the pass
// has not reached yet.
#ifndef NOTAVO_MUSICXML_KEYS_IN_TIME_H_
#define NOTAVO_MUSICXML_KEYS_IN_TIME_H_

#include <cstddef>
#include <string_view>

namespace notavo {

// How far before a key its measure's start is looked for.
inline constexpr std::size_t kKeyLookBack = std::size_t{32} << 10;
// The longest key signature read ahead of its place.
inline constexpr std::size_t kLongestKeyAhead = std::size_t{4} << 10;

// Where the next key signature's start tag ("<key>", "<key …") stands in
// `text` at or after `from`; npos when none does, or when the text ends
// before the byte behind "<key" tells.
std::size_t findKeyTag(std::string_view text, std::size_t from);

// Where in time the key whose '<' is at `keyAt` of `text` stands.
struct KeyInTime {
  enum class Place {
    kInFileOrder,       // where it is written: no <backup> takes it back, or not to the start
    kFromMeasureStart,  // at the start of its measure, after notes written before it
    kTooFar,            // after a <backup>, past kKeyLookBack from its measure's start
  };
  Place place = Place::kInFileOrder;
  std::size_t measure = 0;  // for kFromMeasureStart: its measure's start tag (a timewise part's)
};
KeyInTime keyInTime(std::string_view text, std::size_t keyAt);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_KEYS_IN_TIME_H_
