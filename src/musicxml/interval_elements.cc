#include "musicxml/interval_elements.h"

#include "music/numbers.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

// The blanks before `at` when only blanks stand there on its line; nothing
// when something else does.
std::optional<std::string_view> indentOf(std::string_view text, std::size_t at) {
  // The held element's text starts at the start of its line.
  const std::optional<std::size_t> from = indentStart(text, at, true);
  if (!from) return std::nullopt;
  return text.substr(*from, at - *from);
}

// The line end of the line `at` stands on: "\r\n" or "\n".
std::string_view lineEndAfter(std::string_view text, std::size_t at) {
  const std::size_t lf = text.find('\n', at);
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// An edit that takes out text[start, end), with its line where nothing else
// stands on it.
void takeOut(std::string_view text, std::size_t start, std::size_t end, EditList& edits) {
  const std::optional<std::string_view> indent = indentOf(text, start);
  std::size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after < text.size() && text[after] == '\r') ++after;
  if (indent && after < text.size() && text[after] == '\n') {
    edits.add(start - indent->size(), after + 1 - (start - indent->size()), {});
    return;
  }
  edits.add(start, end - start, {});
}

const Child* childNamed(const IntervalElement& element, std::string_view name) {
  for (const Child& child : element.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

std::optional<std::int64_t> valueOf(const IntervalElement& element, std::string_view name,
                                    bool& bad) {
  const Child* child = childNamed(element, name);
  if (!child) return std::int64_t{0};
  const std::optional<std::int64_t> value = parseWholeNumber(child->content);
  if (!value) bad = true;
  return value;
}

// The <transpose> and <for-part> elements of text[start, end).
std::vector<IntervalElement> intervalElementsOf(std::string_view text, std::size_t start,
                                                std::size_t end) {
  std::vector<IntervalElement> found;
  TagWalker walker(text.substr(0, end), start);
  std::optional<IntervalElement> open;
  int depth = 0;  // inside the open element
  std::optional<Tag> child;
  while (const std::optional<Tag> tag = walker.next()) {
    if (!open) {
      if (tag->kind == Tag::Kind::kStart && (tag->name == "transpose" || tag->name == "for-part")) {
        open = IntervalElement{};
        open->forPart = tag->name == "for-part";
        open->start = tag->start;
        open->startTagEnd = tag->end;
        const std::optional<AttributeValue> number = attributeOf(tag->attributes, "number");
        if (number) open->number = number->value;
        depth = 0;
      }
      continue;
    }
    // The children that carry the interval stand one level down in a
    // <transpose>, two in a <for-part>.
    const int level = open->forPart ? 1 : 0;
    if (tag->kind == Tag::Kind::kStart) {
      if (open->forPart && depth == 0 && tag->name == "part-transpose") {
        open->childrenStart = tag->start;
      }
      if (open->forPart && depth == 0 && tag->name == "part-clef") open->hasPartClef = true;
      if (depth == level) child = tag;
      ++depth;
    } else if (tag->kind == Tag::Kind::kEmpty) {
      if (open->forPart && depth == 0 && tag->name == "part-clef") open->hasPartClef = true;
      if (depth == level) open->children.push_back(Child{tag->name, tag->start, tag->end, {}});
    } else if (depth == 0) {
      open->end = tag->end;
      found.push_back(*open);
      open.reset();
    } else {
      --depth;
      if (depth == level && child && child->name == tag->name) {
        open->children.push_back(Child{tag->name, child->start, tag->end,
                                       contentBetween(text, child->end, tag->start).text});
      }
    }
  }
  return found;
}

// The number attribute as it is written again: ` number="2"`, or nothing.
std::string numberAttribute(const IntervalElement& element) {
  return element.number.empty() ? std::string() : " number=\"" + std::string(element.number) + "\"";
}

int staffOf(const IntervalElement& element) {
  const std::optional<std::int64_t> number = parseWholeNumber(element.number);
  return number && *number > 0 && *number < 1000 ? static_cast<int>(*number) : 0;
}

}  // namespace notavo
