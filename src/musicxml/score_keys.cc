#include "musicxml/score_keys.h"

#include <algorithm>

#include "music/numbers.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Before the parts, only a part's start tag, a part list's and the markup
// that may hide them matter; inside <attributes> and a part's listing,
// every tag is read.
const TagSet& wantedTags() {
  static const TagSet kWanted("!?pas");
  return kWanted;
}
// Once a part's first key is known, only the next part's start matters.
const TagSet& partTags() {
  static const TagSet kParts("!?p");
  return kParts;
}
// Inside a part whose key is not known yet, its <attributes> (which hold
// its keys and intervals) and the next part's start.
const TagSet& inPartTags() {
  static const TagSet kInPart("!?pa");
  return kInPart;
}

}  // namespace

ScoreKeysFinder::ScoreKeysFinder(std::function<bool(const ScoreKeys&)> enough)
    : enough_(std::move(enough)), events_(wantedTags(), [this](const ElementEvent& event) {
        read(event.name, event.end, event.attributes, event.content);
        if (done_) events_.stop();
        events_.readWhole(attributes_ || inScorePart_);
      }) {}

bool ScoreKeysFinder::feed(std::string_view piece) {
  // A tag too long to hold ends the look as if enough had been found.
  if (!done_ && !events_.feed(piece)) done_ = true;
  return done_;
}

void ScoreKeysFinder::read(std::string_view name, bool end, std::string_view attributes,
                           std::string_view content) {
  if (!end) {
    if (name == "part") {
      const auto id = attributeOf(attributes, "id");
      part_ = id ? std::string(id->value) : std::string();
      events_.want(inPartTags(), "part", "attributes");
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
    } else if (attributes_ && (name == "transpose" || name == "part-transpose")) {
      attributes_->inTranspose = !attributes_->transposed;
      attributes_->forPart = name == "part-transpose";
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
  } else if (name == "transpose" || name == "part-transpose") {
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
  if (read.forPart) {
    // A concert score's: its notes stand at concert pitch.
    if (std::find(forParts_.begin(), forParts_.end(), part_) == forParts_.end()) {
      forParts_.push_back(part_);
    }
  } else if (read.transposed) {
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
  if (known) {
    events_.want(partTags(), "part");
    return;
  }
  const std::int64_t move = transpose == transposes_.end() ? 0 : transpose->second;
  const bool forPart = std::find(forParts_.begin(), forParts_.end(), part_) != forParts_.end();
  keys_.parts.push_back(PartKey{part_, *read.fifths, read.mode, *read.fifths + move, forPart});
  events_.want(partTags(), "part");
  if (enough_(keys_)) done_ = true;
}

}  // namespace notavo
