/*
 * Keeps edits sorted by place as they are added, with their new bytes joined in one string, so
 * that applying them is a single pass over the text. Edits refer to that string by offset, which
 * stays right when it grows and moves.
 */
#include "transpose/edit_list.h"

namespace notavo {

void EditList::add(std::size_t at, std::size_t length,
                   std::initializer_list<std::string_view> parts) {
  const std::size_t start = text_.size();
  for (const std::string_view part : parts) text_.append(part);
  const Edit edit{at, length, start, text_.size() - start};
  // Edits of one element come a few at a time and nearly in order: the place
  // is found from the back.
  std::size_t place = edits_.size();
  while (place > 0) {
    const Edit& before = edits_[place - 1];
    // Ordered by place, then by length: an insertion at 10 goes before a replacement of 10 to 15,
    // and equal edits keep the order they were added in.
    if (before.at < at || (before.at == at && before.length <= length)) break;
    --place;
  }
  edits_.insert(edits_.begin() + static_cast<std::ptrdiff_t>(place), edit);
}

bool EditList::applyTo(std::string_view text, std::size_t end, std::string& out) {
  text = text.substr(0, end);
  std::size_t cursor = 0;
  std::size_t size = text.size();
  // Everything is checked before `out` is touched; on failure the edits also stay in the list.
  for (const Edit& edit : edits_) {
    if (edit.at < cursor || edit.at + edit.length > text.size()) return false;
    cursor = edit.at + edit.length;
    size = size - edit.length + edit.textLength;
  }
  out.reserve(out.size() + size);
  cursor = 0;
  for (const Edit& edit : edits_) {
    out.append(text.substr(cursor, edit.at - cursor));
    out.append(std::string_view(text_).substr(edit.textStart, edit.textLength));
    cursor = edit.at + edit.length;
  }
  out.append(text.substr(cursor));
  edits_.clear();
  text_.clear();
  return true;
}

}  // namespace notavo
