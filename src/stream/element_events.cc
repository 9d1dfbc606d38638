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

std::optional<std::size_t> ElementEvents::heldEnd() {
  const std::string_view text = carry_;
  for (std::size_t from = holdFrom_;;) {
    const std::size_t lt = findEndTagOrMarkup(text, from, heldName_.front());
    // The end tag's name and the byte behind it must be there to tell.
    if (lt == std::string_view::npos || lt + 3 + heldName_.size() > text.size()) {
      holdFrom_ = lt == std::string_view::npos ? text.size() : lt;
      return std::nullopt;
    }
    from = lt + 2;
    if (text[lt + 1] != '/' || text.compare(lt + 2, heldName_.size(), heldName_) != 0) continue;
    const char after = text[lt + 2 + heldName_.size()];
    if (after != '>' && after != ' ' && after != '\t' && after != '\r' && after != '\n') continue;
    const std::size_t close = text.find('>', lt);
    if (close == std::string_view::npos) {
      holdFrom_ = lt;
      return std::nullopt;
    }
    return close + 1;
  }
}

bool ElementEvents::feed(std::string_view piece) {
  if (stopped_) return false;
  carry_.append(piece);
  std::size_t pos = 0;
  std::size_t openStart = 0;
  for (;;) {
    if (holding_) {
      const std::optional<std::size_t> end = heldEnd();
      if (!end) break;
      holding_ = false;
      handle_(ElementEvent{
          heldName_, true, {}, std::string_view(carry_).substr(heldStart_, *end - heldStart_)});
      pos = *end;
      if (stopped_) return false;
      continue;
    }
    if (!whole_) {
      const std::size_t lt = findTagStartingWith(carry_, pos, *wanted_);
      if (lt == std::string_view::npos) {
        pos = carry_.size();
        break;
      }
      pos = lt;
      // Past the tags of other names, told by their bytes: a walk costs more.
      // (A name the text cuts short is walked, once the rest has come.)
      const auto toldApartFrom = [&](std::string_view name) {
        return carry_.size() - lt > name.size() + 1 &&
               (carry_.compare(lt + 1, name.size(), name) != 0 ||
                !isNameEnd(carry_[lt + 1 + name.size()]));
      };
      if (!only_.empty() && carry_.size() - lt > 1 && carry_[lt + 1] != '!' &&
          carry_[lt + 1] != '?' && toldApartFrom(only_) &&
          (orOnly_.empty() || toldApartFrom(orOnly_))) {
        pos = lt + 1;
        continue;
      }
    }
    TagWalker walker(carry_, pos);
    const std::optional<Tag> tag = walker.next();
    if (!tag) {
      // Past markup, a tag the text does not finish is looked at as the
      // search would, from its '<' on: one not wanted is passed over.
      if (walker.position() > pos) {
        pos = walker.position();
        continue;
      }
      break;  // a tag or markup to finish, or the end
    }
    // Past markup the walker goes on to the next tag, wanted or not: one
    // not wanted is looked past as the search would, from its '<' on, so
    // that the score reads the same however it is cut.
    if (!whole_ && (tag->kind == Tag::Kind::kEnd || tag->name.empty() ||
                    !wanted_->contains(tag->name.front()))) {
      pos = tag->start + 1;
      continue;
    }
    pos = walker.position();
    const std::string_view name = tag->name;
    if (tag->kind == Tag::Kind::kStart) {
      open_ = name;
      openStart = tag->start;
      openEnd_ = tag->end;
      handle_(ElementEvent{name, false, tag->attributes, {}});
      if (holdWanted_) {
        holdWanted_ = false;
        holding_ = true;
        heldStart_ = tag->start;
        holdFrom_ = tag->end;
        heldName_ = std::string(name);
        open_ = {};
        continue;
      }
      // A text matters only inside what is read whole: nothing else is kept
      // for one.
      if (!whole_) open_ = {};
    } else if (tag->kind == Tag::Kind::kEnd) {
      const std::string_view content = !open_.empty() && name == open_
                                           ? contentBetween(carry_, openEnd_, tag->start).text
                                           : std::string_view();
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
  const std::size_t keepFrom =
      holding_ ? heldStart_ : (open_.empty() ? pos : std::min(openStart, pos));
  if (carry_.size() - keepFrom > kLongestHeld) {
    stopped_ = true;
    return false;
  }
  // The open element's name lives in the bytes kept; its offsets move back.
  const std::size_t nameAt =
      open_.empty() ? 0 : static_cast<std::size_t>(open_.data() - carry_.data()) - keepFrom;
  const std::size_t nameSize = open_.size();
  carry_.erase(0, keepFrom);
  if (holding_) {
    heldStart_ -= keepFrom;
    holdFrom_ -= keepFrom;
  }
  openEnd_ -= open_.empty() ? 0 : keepFrom;
  if (!open_.empty()) open_ = std::string_view(carry_).substr(nameAt, nameSize);
  return true;
}

}  // namespace notavo
