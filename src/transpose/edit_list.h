// The one place where the transposed bytes are put together: replacements
// noted while a text is read, applied when its bytes are let go.
#ifndef NOTAVO_TRANSPOSE_EDIT_LIST_H_
#define NOTAVO_TRANSPOSE_EDIT_LIST_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace notavo {

class EditList {
 public:
  // Notes that [at, at + length) of the text is to become the parts, one
  // after another (copied now). Edits may come in any order; at one place an
  // insertion goes before a replacement.
  void add(std::size_t at, std::size_t length, std::initializer_list<std::string_view> parts);

  // Appends the first `end` bytes of `text` to `out` with every edit applied,
  // and forgets the edits. False when edits overlap or reach past `end`,
  // which would garble the score; nothing is appended then.
  bool applyTo(std::string_view text, std::size_t end, std::string& out);

  bool empty() const { return edits_.empty(); }

 private:
  // A replacement of `length` bytes at `at` by the `textLength` bytes at
  // `textStart` in text_.
  struct Edit {
    std::size_t at;
    std::size_t length;
    std::size_t textStart;
    std::size_t textLength;
  };
  std::vector<Edit> edits_;
  std::string text_;
};

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_EDIT_LIST_H_
