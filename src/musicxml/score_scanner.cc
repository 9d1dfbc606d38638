#include "musicxml/score_scanner.h"

#include <algorithm>
#include <cstring>

#include "musicxml/messages.h"
#include "musicxml/pitch_words.h"
#include "musicxml/standing_elements.h"
#include "stream/markup.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kMeasureTag = "<measure number";
// As words: its two halves, which overlap by a byte.
constexpr WordLiteral kMeasureWords = wordLiteral(kMeasureTag);

// True when `text` is shorter than `literal` and starts it: the bytes that
// decide have not come yet.
bool cutShortOf(std::string_view text, std::string_view literal) {
  return text.size() < literal.size() && literal.starts_with(text);
}

// A tag of interest at the start of `rest` that cannot be told yet.
[[gnu::always_inline]] inline bool tagIsCut(std::string_view rest) {
  if (rest.size() == 1) return true;
  switch (rest[1]) {
    case '!':
      return !markupAt(rest);
    case 'p':
      // The byte behind the name decides.
      return cutShortOf(rest, "<pitch ") || cutShortOf(rest, "<part ");
    case 'm':
      return cutShortOf(rest, kMeasureTag);
    default:
      return false;
  }
}

}  // namespace

ScoreScanner::ScoreScanner(const ScoreTransposition& how, bool countLines)
    : key_(how.key),
      mover_(how.key),
      window_(countLines),
      only_(how.only),
      full_(how.full ? std::optional<FullMode>(std::in_place, *how.full) : std::nullopt) {}

ScoreScanner::~ScoreScanner() = default;

void ScoreScanner::shiftBack(std::size_t by) {
  pos_ -= by;
  if (inPitch_) pitch_.shiftBack(by);
  if (held_) {
    held_->start -= by;
    held_->search.from -= by;
  }
  if (waiting_) {
    waiting_->pitch.shiftBack(by);
    waiting_->closeStart -= by;
    if (waiting_->accidental) {
      waiting_->accidental->first -= by;
      waiting_->accidental->second -= by;
    }
  }
}

bool ScoreScanner::fail(std::string_view text, std::size_t at, std::string reason) {
  failure_ = window_.failureAt(text, at, std::move(reason));
  return false;
}

bool ScoreScanner::feed(std::string_view piece, OutputBuffer& out, OutputBuffer& console) {
  const std::span<char> into = room(piece.size());
  if (!piece.empty()) std::memcpy(into.data(), piece.data(), piece.size());
  return feed(piece.size(), out, console);
}

bool ScoreScanner::feed(std::size_t filled, OutputBuffer& out, OutputBuffer& console) {
  if (failure_) return false;
  window_.takeIn(filled);
  const std::span<char> writable = window_.text();
  if (!scan(writable, false, out, console)) return false;
  const std::string_view text(writable.data(), writable.size());
  const std::size_t keep = holdFrom(text);
  window_.release(text, keep, out);
  // What is held back is a few bytes at most, or one element.
  window_.dropFront(keep);
  shiftBack(keep);
  return true;
}

bool ScoreScanner::finish(OutputBuffer& out, OutputBuffer& console) {
  if (failure_) return false;
  const std::span<char> writable = window_.text();
  if (!scan(writable, true, out, console)) return false;
  // A note cut short by the end of the score is spelled as it stands.
  if (waiting_ && !spellWaitingNote(writable, out, console)) return false;
  const std::string_view text(writable.data(), writable.size());
  if (inPitch_) return fail(text, pitch_.start, std::string(messages::kEndsInsidePitch));
  if (markup_ != Markup::kNone) {
    // Named where it opened, which may lie in bytes let go long ago.
    failure_ = window_.failureAtMark(
        text, std::string(markup_ == Markup::kComment ? messages::kEndsInsideComment
                          : markup_ == Markup::kCData ? messages::kEndsInsideCData
                                                      : messages::kEndsInsideInstruction));
    return false;
  }
  window_.release(text, text.size(), out);
  window_.clear();
  pos_ = 0;
  return true;
}

std::size_t ScoreScanner::holdFrom(std::string_view text) const {
  if (waiting_) return window_.lineStartBefore(text, waiting_->pitch.start);
  if (held_) return window_.lineStartBefore(text, held_->start);
  if (inPitch_) return window_.lineStartBefore(text, pitch_.start);
  if (cutTag_) return window_.lineStartBefore(text, pos_);
  if (markup_ != Markup::kNone || measure_) return pos_;
  return window_.lineStartBefore(text, text.size());
}

template <bool kFull>
bool ScoreScanner::scanAs(std::span<char> writable, bool atEnd, OutputBuffer& out,
                          OutputBuffer& console) {
  const std::string_view text(writable.data(), writable.size());
  const PitchSinks sinks{window_.output(), out, console, range_};
  ReadFailure readFailure;  // filled in only when reading fails
  cutTag_ = false;
  for (;;) {
    if (measure_) {
      if (!readMeasureNumber(text, atEnd, console)) return true;
      continue;
    }
    if (markup_ != Markup::kNone) {
      const std::optional<std::size_t> end = markupEnd(text, markup_, pos_);
      if (!end) return true;
      pos_ = *end;
      markup_ = Markup::kNone;
      window_.unmark();
      continue;
    }
    if (inPitch_) {
      // Nothing past the longest pitch element is looked at, so where the
      // pieces are cut never changes the outcome.
      const std::string_view window(text.data(),
                                    std::min(text.size(), pitch_.start + kLongestPitchElement));
      std::size_t closeStart = 0;
      const ReadResult result = readPitchElement(window, pitch_, pos_, closeStart, readFailure);
      if (result == ReadResult::kFailed) return fail(text, readFailure.at, readFailure.reason);
      if (result == ReadResult::kNeedMore) {
        if (window.size() < text.size()) {
          return fail(text, pitch_.start, std::string(messages::kPitchTooLong));
        }
        return true;
      }
      inPitch_ = false;
      if (!pitchRead<kFull>(writable, closeStart, out, console)) return false;
      continue;
    }
    if constexpr (kFull) {
      if (held_) {
        bool waiting = false;
        if (!readHeld(writable, atEnd, waiting, out, console)) return false;
        if (waiting) return true;
        continue;
      }
      if (waiting_ && pos_ - waiting_->pitch.start > kLongestPitchElement) {
        return fail(text, waiting_->pitch.start, std::string(messages::kNoteTooLong));
      }
    }

    // From one tidy pitch element to the next, in a loop of its own: most of
    // what a score holds. Each is moved in one go, the same as read a tag at
    // a time (but for a note that waits for its staff, which is held as read).
    std::size_t lt = std::string_view::npos;
    for (;;) {
      if constexpr (kFull) {
        lt = findTagStartingWith(text, pos_, full_->secondBytes());
      } else {
        lt = findTagOfInterest(text, pos_);
      }
      if (lt == std::string_view::npos || text.size() - lt < 2) break;
      if constexpr (kFull) {
        // A note starts: nearly every one is a "<note" between two pitch
        // elements, told here without the rest of the loop.
        if (text[lt + 1] == 'n' && !waiting_ && !partStays_ && text.size() - lt > 5 &&
            text[lt + 2] == 'o' && text[lt + 3] == 't' && text[lt + 4] == 'e' &&
            isNameEnd(text[lt + 5])) {
          full_->noteStarts();
          pos_ = lt + 5;
          continue;
        }
        // Most notations and many attributes elements change nothing.
        if ((text[lt + 1] == 'n' || text[lt + 1] == 'a') && !waiting_ && !partStays_) {
          if (const std::optional<std::size_t> end = passOver(text, lt)) {
            pos_ = *end;
            continue;
          }
          if (const std::optional<StandingAccidental> accidental =
                  accidentalAt(text, lt, full_->note())) {
            if (!accidental->sign.empty() &&
                !window_.output().replace(text, accidental->signAt, accidental->signLength,
                                          {accidental->sign}, out)) {
              return fail(text, lt, std::string(messages::kOverlappingEdits));
            }
            pos_ = accidental->end;
            continue;
          }
        }
      }
      // Only "<p" can start one.
      if (text[lt + 1] != 'p') break;
      if (partStays_) break;
      if constexpr (kFull) {
        if (full_->noteWaitsForStaff()) break;
      }
      const TidyOutcome outcome =
          mover_.move<kFull>(writable, lt, sinks, kFull ? &*full_ : nullptr, pos_);
      if (outcome == TidyOutcome::kOverlap) {
        return fail(text, lt, std::string(messages::kOverlappingEdits));
      }
      if (outcome != TidyOutcome::kWritten) break;
    }
    if constexpr (kFull) {
      if (waiting_ && std::min(lt, text.size()) - waiting_->pitch.start > kLongestPitchElement) {
        return fail(text, waiting_->pitch.start, std::string(messages::kNoteTooLong));
      }
    }
    if (lt == std::string_view::npos) {
      pos_ = text.size();
      return true;
    }
    const std::string_view rest(text.data() + lt, text.size() - lt);
    if (!atEnd && tagIsCut(rest)) {
      pos_ = lt;
      cutTag_ = true;
      return true;
    }
    const char kind = rest.size() > 1 ? rest[1] : '\0';
    if (kind == '!' || kind == '?') {
      const std::optional<Markup> markup = markupAt(rest);
      if (markup && *markup != Markup::kNone) {
        markup_ = *markup;
        window_.mark(lt);
        pos_ = lt + openerSizeOf(*markup);
        continue;
      }
    }
    if (only_ && kind == 'p' && rest.size() >= 6 && rest.substr(2, 3) == "art" &&
        isNameEnd(rest[5])) {
      if (!enterPart<kFull>(writable, lt, atEnd, out, console)) {
        if (failure_) return false;
        return true;
      }
    }
    // In a part that stays, only the measures' banners are written.
    if (partStays_ && kind != 'm') {
      pos_ = lt + 1;
      continue;
    }
    // Byte by byte: on the path of every note, a library call costs more.
    if (kind == 'p' && rest.size() >= 6 && rest[2] == 'i' && rest[3] == 't' && rest[4] == 'c' &&
        rest[5] == 'h' && (rest.size() == 6 || isNameEnd(rest[6]))) {
      // (A tidy one has been moved above.)
      // Nearly every start tag is the bare "<pitch>".
      StartTag tag{ReadResult::kComplete, lt + 7};
      if (rest.size() < 7 || rest[6] != '>') {
        const std::string_view window(text.data(),
                                      std::min(text.size(), lt + kLongestPitchElement));
        tag = readPitchStartTag(window, lt + 6, readFailure);
        if (tag.result == ReadResult::kFailed) {
          return fail(text, readFailure.at, readFailure.reason);
        }
        if (tag.result == ReadResult::kNeedMore) {
          if (window.size() < text.size()) {
            return fail(text, lt, std::string(messages::kPitchTooLong));
          }
          if (atEnd) return fail(text, lt, std::string(messages::kEndsInsidePitch));
          pos_ = lt;
          cutTag_ = true;
          return true;
        }
      }
      // Opened in place: a pitch element opens for nearly every note.
      pitch_.start = lt;
      pitch_.tagEnd = tag.end;
      pitch_.step.reset();
      pitch_.alter.reset();
      pitch_.octave.reset();
      pitch_.inComment = false;
      inPitch_ = true;
      pos_ = tag.end;
      continue;
    }
    if (kind == 'm' && startsWithWords(rest, kMeasureWords)) {
      measure_ = MeasureNumber{};
      pos_ = lt + kMeasureTag.size();
      continue;
    }
    pos_ = lt + 1;
    if constexpr (kFull) {
      const FullTag tag = full_->classify(rest, atEnd);
      if (tag == FullTag::kNone) continue;
      if (tag == FullTag::kCut) {
        pos_ = lt;
        cutTag_ = true;
        return true;
      }
      if (rowOf(tag).hold == Hold::kNothing) {
        // A note that waited for its staff has none: it is on the first.
        if (waiting_ && !spellWaitingNote(writable, out, console)) return false;
        if (tag == FullTag::kNoteStart) full_->noteStarts();
        continue;
      }
      // Past its staff's place a note has none: it is on the first.
      if (waiting_ && tag != FullTag::kAccidental && tag != FullTag::kStaff &&
          !spellWaitingNote(writable, out, console)) {
        return false;
      }
      held_ = Held{tag, lt, EndSearch{lt, false}};
    }
  }
}

template bool ScoreScanner::scanAs<false>(std::span<char>, bool, OutputBuffer&, OutputBuffer&);
template bool ScoreScanner::scanAs<true>(std::span<char>, bool, OutputBuffer&, OutputBuffer&);

}  // namespace notavo
