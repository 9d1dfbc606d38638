// The rewrites of the last few elements of one kind, kept by their bytes: a
// song writes the same few chord symbols again and again, and one rewritten
// before is rewritten again by copying its edits instead of being read anew.
#ifndef NOTAVO_MUSICXML_REWRITE_MEMO_H_
#define NOTAVO_MUSICXML_REWRITE_MEMO_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "music/spelled_interval.h"
#include "musicxml/kept_in_turn.h"
#include "stream/score_output.h"

namespace notavo {

class RewriteMemo {
 public:
  // Elements longer than this are not kept.
  static constexpr std::size_t kLongest = 1024;

  // A rewrite kept: the element's bytes, the staff whose intervals it moved
  // by and those intervals, and its edits, placed from the element's start.
  struct Entry {
    std::string bytes;
    int staff = 1;
    LetterIntervals intervals;
    std::vector<EditList::Edit> edits;
  };

  // The rewrite kept of an element of exactly these bytes; null when none
  // is. It holds for the element while its staff moves by its intervals.
  const Entry* find(std::string_view element) const;
  // Keeps the rewrite of `element` (whose '<' stands at `start` of the
  // text) by the intervals of `staff`: the edits of `edits` from the
  // `first`th on, which must lie within it. It takes the place of the
  // rewrite kept of the same bytes, or else of the one kept longest.
  void keep(std::string_view element, std::size_t start, int staff,
            const LetterIntervals& intervals, const EditList& edits, std::size_t first);
  // Adds the edits of `entry` to `edits` for an element whose '<' stands at
  // `start`.
  static void replay(const Entry& entry, std::size_t start, EditList& edits);

 private:
  static constexpr std::size_t kKept = 8;
  // The entry kept of these bytes; kKept for none.
  std::size_t indexOf(std::string_view element) const;
  std::array<Entry, kKept> entries_;
  KeptInTurn<kKept> slots_;  // which entries hold one, which is let go next
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_REWRITE_MEMO_H_
