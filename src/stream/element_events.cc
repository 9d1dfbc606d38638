#include "stream/element_events.h"

#include <algorithm>
#include <optional>

#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Past this much held for one tag, a score is no score to read.
constexpr std::size_t kLongestHeld = std::size_t{16} << 20;

}  // namespace

bool ElementEvents::feed(std::string_view piece) {
  if (stopped_) return false;
  carry_.append(piece);
  std::size_t pos = 0;
  std::size_t openStart = 0;
  for (;;) {
    if (!whole_) {
      const std::size_t lt = findTagStartingWith(carry_, pos, wanted_);
      if (lt == std::string_view::npos) {
        pos = carry_.size();
        break;
      }
      pos = lt;
    }
    TagWalker walker(carry_, pos);
    const std::optional<Tag> tag = walker.next();
    if (!tag) {
      pos = walker.position();  // a tag or markup to finish, or the end
      break;
    }
    pos = walker.position();
    const std::string_view name = tag->name;
    if (tag->kind == Tag::Kind::kStart) {
      open_ = name;
      openStart = tag->start;
      openEnd_ = tag->end;
      handle_(ElementEvent{name, false, tag->attributes, {}});
      // A text matters only inside what is read whole: nothing else is kept
      // for one.
      if (!whole_) open_ = {};
    } else if (tag->kind == Tag::Kind::kEnd) {
      const std::string_view content =
          name == open_ ? contentBetween(carry_, openEnd_, tag->start).text : std::string_view();
      handle_(ElementEvent{name, true, {}, content});
      open_ = {};
    } else {
      handle_(ElementEvent{name, false, tag->attributes, {}});
      handle_(ElementEvent{name, true, {}, {}});
    }
    if (stopped_) return false;
  }
  // The bytes still needed: an open simple element's, or the tag the walker
  // could not read whole.
  const std::size_t keepFrom = open_.empty() ? pos : std::min(openStart, pos);
  if (carry_.size() - keepFrom > kLongestHeld) {
    stopped_ = true;
    return false;
  }
  // The open element's name lives in the bytes kept; its offsets move back.
  const std::size_t nameAt =
      open_.empty() ? 0 : static_cast<std::size_t>(open_.data() - carry_.data()) - keepFrom;
  const std::size_t nameSize = open_.size();
  carry_.erase(0, keepFrom);
  openEnd_ -= open_.empty() ? 0 : keepFrom;
  if (!open_.empty()) open_ = std::string_view(carry_).substr(nameAt, nameSize);
  return true;
}

}  // namespace notavo
