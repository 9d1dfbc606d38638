// What the scanner does at each element it stops at: a measure's banner, a
// part's start, a pitch element read a tag at a time (the tidy and compact
// ones are pitch_mover.cc's), and the elements the full mode holds until they
// close. (The pass itself is score_scanner.cc.)
#include <algorithm>
#include <array>
#include <charconv>

#include "music/numbers.h"
#include "musicxml/keys_in_time.h"
#include "musicxml/messages.h"
#include "musicxml/part_choice.h"
#include "musicxml/score_scanner.h"
#include "stream/tag_search.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

bool ScoreScanner::readMeasureNumber(std::string_view text, bool atEnd) {
  MeasureNumber& number = *measure_;
  // In locals, which the bytes read cannot alias.
  const std::size_t stop = findTagStop(text, pos_);
  std::size_t pos = pos_;
  int skip = number.skip;
  std::int32_t value = number.value;
  for (; skip > 0 && pos < stop; ++pos) --skip;
  for (; pos < stop; ++pos) {
    const char c = text[pos];
    if (c >= '0' && c <= '9') value = joinDigit(value, c - '0');
  }
  pos_ = pos;
  number.skip = skip;
  number.value = value;
  if (pos_ == text.size() && !atEnd) return false;
  // The banner, made whole and appended once: there is one for every measure.
  constexpr std::string_view kStart = messages::kMeasureBannerStart;
  constexpr std::string_view kEnd = messages::kMeasureBannerEnd;
  std::array<char, kStart.size() + 11 + kEnd.size()> banner;  // 11: "-2147483648"
  std::copy(kStart.begin(), kStart.end(), banner.begin());
  // The number stops short of the room the end needs, whatever it is.
  char* const numberEnd = std::to_chars(banner.data() + kStart.size(),
                                        banner.data() + banner.size() - kEnd.size(), number.value)
                              .ptr;
  std::copy(kEnd.begin(), kEnd.end(), numberEnd);
  console_->append(std::string_view(
      banner.data(), static_cast<std::size_t>(numberEnd - banner.data()) + kEnd.size()));
  measure_.reset();
  return true;
}

template <bool kFull>
bool ScoreScanner::enterPart(std::span<char> writable, std::size_t lt, bool atEnd) {
  const std::string_view text(writable.data(), writable.size());
  const std::optional<std::size_t> end = tagEnd(text, lt);
  if (!end) {
    if (text.size() - lt > kLongestPitchElement) {
      return fail(text, lt, std::string(messages::kElementTooLong));
    }
    if (atEnd) return fail(text, lt, std::string(messages::kEndsInsideElement));
    pos_ = lt;
    cutTag_ = true;
    return false;
  }
  // A note that waited for its staff has none: it is on the first.
  if constexpr (kFull) {
    if (waiting_ && !spellWaitingNote(writable)) return false;
  }
  partStays_ = !partMoves(*only_, text.substr(lt + 5, *end - lt - 5));
  return true;
}
template bool ScoreScanner::enterPart<false>(std::span<char>, std::size_t, bool);
template bool ScoreScanner::enterPart<true>(std::span<char>, std::size_t, bool);

template <bool kFull>
bool ScoreScanner::pitchRead(std::span<char> writable, std::size_t closeStart) {
  PitchMove move{key_, nullptr};
  if constexpr (kFull) {
    if (full_->noteWaitsForStaff()) {
      waiting_ = WaitingNote{pitch_, closeStart, std::nullopt};
      return true;
    }
    move.interval = &full_->noteInterval();
  }
  RespelledPitch note;
  if (auto failure =
          transposePitch(writable, window_.textStartsLine(), pitch_, closeStart, move,
                         PitchSinks{window_.output(), *out_, *console_, range_, traced_}, note)) {
    return fail(std::string_view(writable.data(), writable.size()), failure->at, failure->reason);
  }
  if constexpr (kFull) full_->notePitched(note);
  return true;
}
template bool ScoreScanner::pitchRead<false>(std::span<char>, std::size_t);
template bool ScoreScanner::pitchRead<true>(std::span<char>, std::size_t);

bool ScoreScanner::spellWaitingNote(std::span<char> writable) {
  const WaitingNote note = *waiting_;
  waiting_.reset();
  pitch_ = note.pitch;
  full_->staffKnown();
  if (!pitchRead<true>(writable, note.closeStart)) return false;
  if (!note.accidental) return true;
  const std::string_view text(writable.data(), writable.size());
  full_->rewrite(FullTag::kAccidental, text, note.accidental->first, note.accidental->second,
                 edits_);
  if (!edits_.applyTo(window_.output(), writable, *out_)) {
    return fail(text, note.accidental->first, std::string(messages::kOverlappingEdits));
  }
  return true;
}

namespace {

// Where an <attributes> that ends at `end` ends together with the
// <attributes> right behind it, when one follows (-written holds the two
// together); `end` when none does; nothing while `window` ends before that
// is known. `atEnd`: nothing follows the window.
std::optional<std::size_t> withAttributesBehind(std::string_view window, std::size_t end,
                                                bool atEnd) {
  std::size_t next = end;
  while (next < window.size() && isXmlSpace(window[next])) ++next;
  constexpr std::string_view kTag = "<attributes";
  const std::string_view rest = window.substr(next);
  const std::optional<std::size_t> notYet = atEnd ? std::optional(end) : std::nullopt;
  if (rest.size() <= kTag.size() && kTag.starts_with(rest)) return notYet;
  if (!rest.starts_with(kTag) || !isNameEnd(rest[kTag.size()])) return end;
  EndSearch search{next, false};
  const std::optional<std::size_t> second =
      FullMode::endOf(FullTag::kAttributes, window, next, search);
  return second ? second : notYet;
}

}  // namespace

bool ScoreScanner::readHeld(std::span<char> writable, bool atEnd, bool& waiting) {
  const std::string_view text(writable.data(), writable.size());
  Held& held = *held_;
  // Nothing past the longest element is looked at, so that where the pieces
  // are cut never changes the outcome.
  const std::string_view window(text.data(),
                                std::min(text.size(), held.start + kLongestPitchElement));
  std::optional<std::size_t> end = FullMode::endOf(held.tag, window, held.start, held.search);
  if (end && held.tag == FullTag::kAttributes &&
      full_->holdsNextAttributes(text.substr(held.start, *end - held.start))) {
    end = withAttributesBehind(window, *end, atEnd);
  }
  if (!end) {
    if (window.size() < text.size())
      return fail(text, held.start, std::string(messages::kElementTooLong));
    if (atEnd) return fail(text, held.start, std::string(messages::kEndsInsideElement));
    waiting = true;
    return true;
  }
  const Held done = held;
  held_.reset();
  pos_ = *end;
  if (done.tag == FullTag::kAccidental && waiting_) {
    waiting_->accidental = std::make_pair(done.start, *end);
    return true;
  }
  if (auto failure =
          full_->rewrite(done.tag, text, done.start, *end, edits_, window_.textStartsLine())) {
    return fail(text, failure->at, failure->reason);
  }
  if (auto warning = full_->takeWarning();
      warning && std::none_of(warnings_.begin(), warnings_.end(), [&](const ScanFailure& known) {
        return known.reason == warning->reason;
      })) {
    warnings_.push_back(window_.failureAt(text, warning->at, warning->reason));
  }
  if (!edits_.applyTo(window_.output(), writable, *out_)) {
    return fail(text, done.start, std::string(messages::kOverlappingEdits));
  }
  if (done.tag == FullTag::kStaff && waiting_) return spellWaitingNote(writable);
  return true;
}

void ScoreScanner::lookForAttributesAhead(std::string_view text) {
  constexpr std::string_view kEndTag = "</attributes>";
  std::size_t at = findStartTag(text, attributesLookedFor_, "attributes");
  for (; at != std::string_view::npos; at = findStartTag(text, at + 1, "attributes")) {
    // An empty <attributes/> holds nothing; looking for an element's end
    // stops at the longest taken ahead.
    const std::optional<std::size_t> startEnd = tagEnd(text, at);
    if (startEnd && text[*startEnd - 2] == '/') continue;
    // (Found by a vector search: a byte by byte one stops at every '<'.)
    const std::size_t close = findTagNamed(
        text.substr(0, std::min(text.size(), at + kLongestAttributesAhead)), at, kEndTag.substr(1));
    if (!startEnd || close == std::string_view::npos) {
      // Looked at again once the rest of the element has come.
      if (text.size() - at < kLongestAttributesAhead) break;
      continue;
    }
    // Only a key or an interval (a <transpose>, a concert score's
    // <for-part>) changes how the notes before it are spelled.
    const std::string_view element = text.substr(at, close + kEndTag.size() - at);
    if (findStartTag(element, 0, "key") == std::string_view::npos &&
        findStartTag(element, 0, "transpose") == std::string_view::npos &&
        findStartTag(element, 0, "for-part") == std::string_view::npos) {
      continue;
    }
    const PlaceInTime inTime = placeInTime(text, at, measureSoFar_);
    if (inTime.place == PlaceInTime::Place::kFromMeasureStart && inTime.measure >= pos_) {
      attributesAhead_.push_back(AttributesAhead{inTime.measure, at, std::string(element)});
    } else if (inTime.place == PlaceInTime::Place::kTooFar &&
               std::none_of(warnings_.begin(), warnings_.end(), [](const ScanFailure& known) {
                 return known.reason == messages::kAttributesTooFarFromMeasureStart;
               })) {
      warnings_.push_back(
          window_.failureAt(text, at, std::string(messages::kAttributesTooFarFromMeasureStart)));
    }
  }
  // An element whose name or end the text cuts is looked for again.
  attributesLookedFor_ =
      at != std::string_view::npos
          ? at
          : std::max(attributesLookedFor_, text.size() - std::min<std::size_t>(text.size(), 11));
}

void ScoreScanner::takeAttributesAheadNow(std::size_t lt) {
  while (!attributesAhead_.empty() && attributesAhead_.front().measure < lt) {
    // An element the pass has reached has been read where it stands.
    if (lt < attributesAhead_.front().at) {
      full_->attributesFromHere(attributesAhead_.front().element);
    }
    attributesAhead_.erase(attributesAhead_.begin());
  }
}

}  // namespace notavo
