/*
 * Puts edits into the text while it is copied out, with copied_ marking how much has been written.
 * ElementEdits sorts a small fixed set, EditList feeds a longer list through such sets, and
 * ScoreOutput checks a set before making it. An edit that changes the length forces the copy up to
 * its place; release() writes what remains before its end and carries the mark over to the next
 * text.
 */
#include "stream/score_output.h"

#include <algorithm>
#include <utility>

namespace notavo {

void ElementEdits::add(std::size_t at, std::size_t length,
                       std::initializer_list<std::string_view> parts) {
  if (count_ == edits_.size() || parts.size() > parts_.size() - partCount_) {
    overflowed_ = true;  // no element needs more; apply() refuses
    return;
  }
  Edit& edit = edits_[count_];
  edit.at = at;
  edit.length = length;
  edit.firstPart = partCount_;
  for (const std::string_view part : parts) parts_[partCount_++] = Part{part.data(), part.size()};
  edit.partCount = partCount_ - edit.firstPart;
  // Kept in order as they come: a few, nearly sorted already.
  std::size_t place = count_;
  order_[place] = static_cast<unsigned char>(count_);
  while (place > 0) {
    const Edit& before = edits_[order_[place - 1]];
    // An insertion at 5 added after a one-byte replacement at 5 moves ahead of it; the other way
    // round apply() would have its cursor at 6 and refuse the insertion.
    if (before.at < at || (before.at == at && before.length <= length)) break;
    std::swap(order_[place - 1], order_[place]);
    --place;
  }
  ++count_;
}

bool ScoreOutput::apply(std::span<char> text, const ElementEdits& edits, OutputBuffer& out) {
  if (edits.overflowed()) return false;
  // The cursor starts behind the bytes already written and moves past each edit, so an overlap
  // within the set is found before text or out is touched.
  std::size_t cursor = copied_;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const ElementEdits::Edit& edit = edits[i];
    if (edit.at < cursor || edit.at + edit.length > text.size()) return false;
    cursor = edit.at + edit.length;
  }
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const ElementEdits::Edit& edit = edits[i];
    std::size_t length = 0;
    for (std::size_t p = edit.firstPart; p < edit.firstPart + edit.partCount; ++p) {
      length += edits.part(p).size();
    }
    if (length == edit.length) {
      // Most edits of a note keep its length: a letter, a digit, a pitch line
      // written as it was. The bytes go on being copied in one piece.
      std::size_t to = edit.at;
      for (std::size_t p = edit.firstPart; p < edit.firstPart + edit.partCount; ++p) {
        for (const char c : edits.part(p)) text[to++] = c;
      }
      // copied_ stays where it is: the new bytes in text go out with the next copy that passes
      // them.
      continue;
    }
    copyUpTo(std::string_view(text.data(), text.size()), edit.at, out);
    for (std::size_t p = edit.firstPart; p < edit.firstPart + edit.partCount; ++p) {
      out.append(edits.part(p));
    }
    copied_ = edit.at + edit.length;
  }
  return true;
}

void EditList::add(std::size_t at, std::size_t length, std::string text) {
  edits_.push_back(Edit{at, length, std::move(text)});
}

bool EditList::applyTo(ScoreOutput& output, std::span<char> text, OutputBuffer& out) {
  // Most elements held change nothing.
  if (edits_.empty()) return true;
  const auto byPlace = [](const Edit& a, const Edit& b) { return a.at < b.at; };
  // Handlers add them in order nearly always.
  if (!std::is_sorted(edits_.begin(), edits_.end(), byPlace)) {
    std::stable_sort(edits_.begin(), edits_.end(), byPlace);
  }
  bool applied = true;
  constexpr std::size_t kPerSet = 6;  // what one ElementEdits takes
  for (std::size_t first = 0; applied && first < edits_.size(); first += kPerSet) {
    ElementEdits set;
    for (std::size_t i = first; i < edits_.size() && i < first + kPerSet; ++i) {
      set.add(edits_[i].at, edits_[i].length, {edits_[i].text});
    }
    applied = output.apply(text, set, out);
  }
  // The sets held only views of these strings, so they are let go after the last apply().
  edits_.clear();
  return applied;
}

void ScoreOutput::copyUpTo(std::string_view text, std::size_t end, OutputBuffer& out) {
  const std::size_t stop = std::min(end, text.size());
  if (stop > copied_) out.append(std::string_view(text.data() + copied_, stop - copied_));
}

void ScoreOutput::release(std::string_view text, std::size_t end, OutputBuffer& out) {
  copyUpTo(text, end, out);
  // If a replacement reached byte 30 and end is 20, the first 10 bytes of the next text are
  // already dealt with and must not be copied.
  copied_ = copied_ > end ? copied_ - end : 0;
}

}  // namespace notavo
