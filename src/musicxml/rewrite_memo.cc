/*
 * Lets an element seen before be rewritten without being read anew: its bytes are compared whole
 * with those of the kept entries. The edits are stored by offset from the element's start, and
 * replaying adds the new start back. Finding looks at the bytes alone, so the caller has to
 * compare the entry's staff and intervals with its own before replaying it.
 */
#include "musicxml/rewrite_memo.h"

namespace notavo {

std::size_t RewriteMemo::indexOf(std::string_view element) const {
  for (std::size_t i = 0; i < slots_.filled(); ++i) {
    if (entries_[i].bytes == element) return i;
  }
  return kKept;
}

const RewriteMemo::Entry* RewriteMemo::find(std::string_view element) const {
  const std::size_t index = indexOf(element);
  return index < kKept ? &entries_[index] : nullptr;
}

void RewriteMemo::keep(std::string_view element, std::size_t start, int staff,
                       const LetterIntervals& intervals, const EditList& edits, std::size_t first) {
  if (element.size() > kLongest) return;
  for (std::size_t i = first; i < edits.size(); ++i) {
    const EditList::Edit& edit = edits[i];
    // In this order neither subtraction can wrap below zero. An insertion right at the element's
    // end (offset equal to its size, length 0) still passes.
    if (edit.at < start || edit.at - start > element.size() ||
        edit.length > element.size() - (edit.at - start)) {
      return;  // reaches out of the element: not a rewrite of its bytes alone
    }
  }
  // An element kept with other intervals is kept anew where it stands.
  std::size_t index = indexOf(element);
  if (index == kKept) index = slots_.take();
  Entry& entry = entries_[index];
  entry.bytes.assign(element);
  entry.staff = staff;
  entry.intervals = intervals;
  entry.edits.clear();
  for (std::size_t i = first; i < edits.size(); ++i) {
    entry.edits.push_back(EditList::Edit{edits[i].at - start, edits[i].length, edits[i].text});
  }
}

void RewriteMemo::replay(const Entry& entry, std::size_t start, EditList& edits) {
  for (const EditList::Edit& edit : entry.edits) edits.add(start + edit.at, edit.length, edit.text);
}

}  // namespace notavo
