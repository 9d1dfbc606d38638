// Keys in time. Within a measure a <backup> takes the file back in time, so a
// key signature or a <transpose> written after one may stand, in time,
// before notes written ahead of it: where the <backup>s take the measure
// back to its start, it holds for the whole measure. These find such
// <attributes> in the bytes the pass has not reached yet.
#ifndef NOTAVO_MUSICXML_KEYS_IN_TIME_H_
#define NOTAVO_MUSICXML_KEYS_IN_TIME_H_

#include <cstddef>
#include <string_view>

namespace notavo {

// How far before an element its measure's start is looked for.
inline constexpr std::size_t kLookBack = std::size_t{32} << 10;
// The longest <attributes> read ahead of its place.
inline constexpr std::size_t kLongestAttributesAhead = std::size_t{8} << 10;

// Where the next start tag of `name` ("<key>", "<key …") stands in `text`
// at or after `from`; npos when none does, or when the text ends before the
// byte behind the name tells.
std::size_t findStartTag(std::string_view text, std::size_t from, std::string_view name);

// Where in time the element whose '<' is at `at` of `text` stands.
struct PlaceInTime {
  enum class Place {
    kInFileOrder,       // where it is written: no <backup> takes it back, or not to the start
    kFromMeasureStart,  // at the start of its measure, after notes written before it
    kTooFar,            // after a <backup>, past kLookBack from its measure's start
  };
  Place place = Place::kInFileOrder;
  std::size_t measure = 0;  // for kFromMeasureStart: its measure's start tag (a timewise part's)
};
PlaceInTime placeInTime(std::string_view text, std::size_t at);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_KEYS_IN_TIME_H_
