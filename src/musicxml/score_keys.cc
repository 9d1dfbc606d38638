#include "musicxml/score_keys.h"

#include <algorithm>

#include "music/numbers.h"
#include "stream/tag_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Past this much held for one tag, a score is no score to look ahead in.
constexpr std::size_t kLongestHeld = std::size_t{16} << 20;

}  // namespace

bool ScoreKeysFinder::feed(std::string_view piece) {
  if (done_) return true;
  carry_.append(piece);
  // Outside <attributes> only a part's start tag, a part list's and the
  // markup that may hide them matter: a vector search goes from one to the
  // next. Inside, every tag is read.
  static const TagSet kWanted("!?pas");
  std::size_t pos = 0;
  std::size_t openStart = 0;
  for (;;) {
    if (!attributes_ && !inScorePart_) {
      const std::size_t lt = findTagStartingWith(carry_, pos, kWanted);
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
      read(name, false, tag->attributes, {});
      // Contents matter only inside <attributes> and a part's listing:
      // nothing else is kept for one.
      if (!attributes_ && !inScorePart_) open_ = {};
    } else if (tag->kind == Tag::Kind::kEnd) {
      const std::string_view content =
          name == open_ ? contentBetween(carry_, openEnd_, tag->start).text : std::string_view();
      read(name, true, {}, content);
      open_ = {};
    } else {
      read(name, false, tag->attributes, {});
      read(name, true, {}, {});
    }
    if (done_) return true;
  }
  // The bytes still needed: an open simple element's, or the tag the walker
  // could not read whole.
  const std::size_t keepFrom = open_.empty() ? pos : std::min(openStart, pos);
  if (carry_.size() - keepFrom > kLongestHeld) {
    done_ = true;
    return true;
  }
  // The open element's name lives in the bytes kept; its offsets move back.
  const std::size_t nameAt =
      open_.empty() ? 0 : static_cast<std::size_t>(open_.data() - carry_.data()) - keepFrom;
  const std::size_t nameSize = open_.size();
  carry_.erase(0, keepFrom);
  openEnd_ -= open_.empty() ? 0 : keepFrom;
  if (!open_.empty()) open_ = std::string_view(carry_).substr(nameAt, nameSize);
  return false;
}

void ScoreKeysFinder::read(std::string_view name, bool end, std::string_view attributes,
                           std::string_view content) {
  if (!end) {
    if (name == "part") {
      const auto id = attributeOf(attributes, "id");
      part_ = id ? std::string(id->value) : std::string();
      // The parts follow the list.
      if (!keys_.listEnded) {
        keys_.listEnded = true;
        if (enough_(keys_)) done_ = true;
      }
    } else if (name == "score-part") {
      const auto id = attributeOf(attributes, "id");
      inScorePart_ = true;
      if (id && std::none_of(keys_.listed.begin(), keys_.listed.end(),
                             [&](const ListedPart& part) { return part.id == id->value; })) {
        keys_.listed.push_back(ListedPart{withEntitiesResolved(id->value), {}, {}});
      }
    } else if (name == "attributes") {
      attributes_ = Attributes{};
    } else if (attributes_ && name == "key") {
      attributes_->inKey = !attributes_->fifths;  // the first key of the element
    } else if (attributes_ && name == "transpose") {
      attributes_->inTranspose = !attributes_->transposed;
    }
    return;
  }
  if (inScorePart_) {
    // A name's text, with its entities resolved: "Horn in F &amp; Tuba".
    if (name == "score-part") inScorePart_ = false;
    if (name == "part-name" && !keys_.listed.empty() && keys_.listed.back().name.empty()) {
      keys_.listed.back().name = withEntitiesResolved(content);
    }
    if (name == "part-abbreviation" && !keys_.listed.empty() &&
        keys_.listed.back().abbreviation.empty()) {
      keys_.listed.back().abbreviation = withEntitiesResolved(content);
    }
  }
  if (!attributes_) return;
  Attributes& read = *attributes_;
  if (name == "attributes") {
    attributesEnd();
  } else if (name == "key") {
    read.inKey = false;
  } else if (name == "transpose") {
    read.inTranspose = false;
    read.transposed = true;
  } else if (read.inKey && name == "fifths") {
    read.fifths = parseWholeNumber(content);
  } else if (read.inKey && name == "mode") {
    read.mode = std::string(content);
  } else if (read.inTranspose && name == "chromatic") {
    read.chromatic = parseWholeNumber(content);
  } else if (read.inTranspose && name == "diatonic") {
    read.diatonic = parseWholeNumber(content);
  }
}

void ScoreKeysFinder::attributesEnd() {
  const Attributes read = *attributes_;
  attributes_.reset();
  auto transpose = std::find_if(transposes_.begin(), transposes_.end(),
                                [&](const auto& known) { return known.first == part_; });
  if (read.transposed) {
    // Written to sounding pitch on the line of fifths.
    const std::int64_t move = 7 * read.chromatic.value_or(0) - 12 * read.diatonic.value_or(0);
    if (transpose == transposes_.end()) {
      transposes_.emplace_back(part_, move);
      transpose = transposes_.end() - 1;
    } else {
      transpose->second = move;
    }
  }
  if (!read.fifths) return;
  const bool known = std::any_of(keys_.parts.begin(), keys_.parts.end(),
                                 [&](const PartKey& key) { return key.part == part_; });
  if (known) return;
  const std::int64_t move = transpose == transposes_.end() ? 0 : transpose->second;
  keys_.parts.push_back(PartKey{part_, *read.fifths, read.mode, *read.fifths + move});
  if (enough_(keys_)) done_ = true;
}

}  // namespace notavo
