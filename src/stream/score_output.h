// The one place where the transposed score is written: the bytes of the
// text being scanned are copied out in order, with the edits of each element
// put in on the way.
#ifndef NOTAVO_STREAM_SCORE_OUTPUT_H_
#define NOTAVO_STREAM_SCORE_OUTPUT_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stream/output_buffer.h"

namespace notavo {

// The edits of one element: each replaces `length` bytes at `at` of the text
// by its parts, one after another. At most a few; the parts must live until
// they are applied.
class ElementEdits {
 public:
  // More edits or parts than an element needs are not taken, and the set
  // is then refused by ScoreOutput::apply.
  void add(std::size_t at, std::size_t length, std::initializer_list<std::string_view> parts);

  struct Edit {
    std::size_t at, length;
    std::size_t firstPart, partCount;  // in parts()
  };
  std::size_t size() const { return count_; }
  bool overflowed() const { return overflowed_; }
  // The edits in the order of the text; at one place an insertion before a
  // replacement.
  const Edit& operator[](std::size_t i) const { return edits_[order_[i]]; }
  std::string_view part(std::size_t i) const {
    return std::string_view(parts_[i].data, parts_[i].size);
  }

 private:
  struct Part {
    const char* data;
    std::size_t size;
  };
  // Filled as edits come; nothing is cleared beforehand.
  std::array<Edit, 6> edits_;
  std::array<unsigned char, 6> order_;
  std::array<Part, 16> parts_;
  std::size_t count_ = 0;
  std::size_t partCount_ = 0;
  bool overflowed_ = false;
};

class ScoreOutput;

// Edits that own their texts, as many as an element needs, added in any
// order: for the elements a musician's transposition rewrites, which are
// fewer than notes and may change in many places (a key of seven steps).
class EditList {
 public:
  struct Edit {
    std::size_t at, length;
    std::string text;
  };
  void add(std::size_t at, std::size_t length, std::string text);
  bool empty() const { return edits_.empty(); }
  // The edits added so far, in the order they came.
  std::size_t size() const { return edits_.size(); }
  const Edit& operator[](std::size_t i) const { return edits_[i]; }
  // Applies them in the order of the text through `output` (see
  // ScoreOutput::apply) and forgets them; false when they overlap.
  bool applyTo(ScoreOutput& output, std::span<char> text, OutputBuffer& out);

 private:
  std::vector<Edit> edits_;
};

class ScoreOutput {
 public:
  // Applies the edits in order. One that keeps the length is made in place,
  // in `text`; for any other the bytes of `text` not yet copied that stand
  // before it are appended to `out`, then its parts. False, with nothing
  // changed, when an edit reaches back into bytes already written or past the
  // text, or when the set overflowed.
  bool apply(std::span<char> text, const ElementEdits& edits, OutputBuffer& out);

  // Replaces the `length` bytes at `at` by `parts`, one after another: the
  // bytes of `text` not yet copied that stand before them are appended to
  // `out`, then the parts. False, with nothing written, when `at` lies in
  // bytes already written or the bytes reach past the text.
  [[gnu::always_inline]] bool replace(std::string_view text, std::size_t at, std::size_t length,
                                      std::initializer_list<std::string_view> parts,
                                      OutputBuffer& out) {
    // Inline wherever it is called (the compiler left it out of line): a
    // note's alter line added or taken away is an edit of this kind,
    // thousands to a score.
    if (at < copied_ || at > text.size() || length > text.size() - at) return false;
    if (at > copied_) out.append(std::string_view(text.data() + copied_, at - copied_));
    for (const std::string_view part : parts) out.append(part);
    copied_ = at + length;
    return true;
  }

  // Appends the bytes not yet copied before `end`; the text then starts
  // anew at `end` (the bytes behind it become the start of the next text).
  void release(std::string_view text, std::size_t end, OutputBuffer& out);

 private:
  // Appends the bytes of `text` not yet copied before `end` (or its end).
  void copyUpTo(std::string_view text, std::size_t end, OutputBuffer& out);

  std::size_t copied_ = 0;  // bytes of the text already written
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_SCORE_OUTPUT_H_
