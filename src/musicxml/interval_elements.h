// The <transpose> and <for-part> elements of an <attributes> element, as
// the handlers of transposing instruments read and rewrite them, and the
// small edits of layout they share.
#ifndef NOTAVO_MUSICXML_INTERVAL_ELEMENTS_H_
#define NOTAVO_MUSICXML_INTERVAL_ELEMENTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stream/score_output.h"

namespace notavo {

// A child element as it stands: its name, its bytes and its content.
struct Child {
  std::string_view name;
  std::size_t start = 0, end = 0;
  std::string_view content;
};

// A <transpose> or <for-part> element of an <attributes> element: where it
// stands, its staff (0: every staff), the children that carry its interval
// (those of its <part-transpose> for a <for-part>), and where they start.
struct IntervalElement {
  bool forPart = false;
  std::size_t start = 0, startTagEnd = 0, end = 0;
  std::string_view number;  // its number attribute's value, as written
  std::vector<Child> children;
  std::size_t childrenStart = 0;  // the <part-transpose>'s start, for a <for-part>
  bool hasPartClef = false;
};

// The blanks before `at` when only blanks stand there on its line; nothing
// when something else does.
std::optional<std::string_view> indentOf(std::string_view text, std::size_t at);

// The line end of the line `at` stands on: "\r\n" or "\n".
std::string_view lineEndAfter(std::string_view text, std::size_t at);

// An edit that takes out text[start, end), with its line where nothing else
// stands on it.
void takeOut(std::string_view text, std::size_t start, std::size_t end, EditList& edits);

// The child of `element` named `name`; null when it has none.
const Child* childNamed(const IntervalElement& element, std::string_view name);

// The whole number the child `name` of `element` holds (0 without one);
// nothing, with `bad` set, for another text.
std::optional<std::int64_t> valueOf(const IntervalElement& element, std::string_view name,
                                    bool& bad);

// The <transpose> and <for-part> elements of text[start, end).
std::vector<IntervalElement> intervalElementsOf(std::string_view text, std::size_t start,
                                                std::size_t end);

// The number attribute as it is written again: ` number="2"`, or nothing.
std::string numberAttribute(const IntervalElement& element);

// The staff an element's number attribute names; 0 (every staff) without
// one or for a number out of reason.
int staffOf(const IntervalElement& element);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_INTERVAL_ELEMENTS_H_
