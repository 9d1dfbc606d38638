// Keys in time. Within a measure a <backup> takes the file back in time, so a
// key signature or a <transpose> written after one may stand, in time,
// before notes written ahead of it: where the <backup>s take the measure
// back to its start, it holds for the whole measure. These find such
// <attributes> in the bytes the pass has not reached yet.
#ifndef NOTAVO_MUSICXML_KEYS_IN_TIME_H_
#define NOTAVO_MUSICXML_KEYS_IN_TIME_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace notavo {

// How far before an element its measure's start is looked for.
inline constexpr std::size_t kLookBack = std::size_t{32} << 10;
// The longest <attributes> read ahead of its place.
inline constexpr std::size_t kLongestAttributesAhead = std::size_t{8} << 10;

// What looking back from an element found, kept for the next element
// looked at: the look goes on from there, so that a measure holding many
// is read once. Positions in the text; npos for none.
struct MeasureSoFar {
  std::size_t at = std::string_view::npos;          // the element looked back from
  std::size_t start = std::string_view::npos;       // its measure's start tag, within the look back
  std::size_t lastBackup = std::string_view::npos;  // the last <backup> before it
  bool timed = false;                               // the time at `at` is known:
  std::int64_t time = 0;
  bool backedUp = false, notesBefore = false;
  // The text's first `by` bytes have gone.
  void shiftBack(std::size_t by);
};

// Where in time the element whose '<' is at `at` of `text` stands; `soFar`
// is what looking back found for an element before it in the same text, and
// becomes what it finds now.
struct PlaceInTime {
  enum class Place {
    kInFileOrder,       // where it is written: no <backup> takes it back, or not to the start
    kFromMeasureStart,  // at the start of its measure, after notes written before it
    kTooFar,            // after a <backup>, past kLookBack from its measure's start
  };
  Place place = Place::kInFileOrder;
  std::size_t measure = 0;  // for kFromMeasureStart: its measure's start tag (a timewise part's)
};
PlaceInTime placeInTime(std::string_view text, std::size_t at, MeasureSoFar& soFar);
// The same for one element alone.
PlaceInTime placeInTime(std::string_view text, std::size_t at);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_KEYS_IN_TIME_H_
