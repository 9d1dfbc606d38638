#include "musicxml/score_scanner.h"

#include <algorithm>
#include <cstring>

#include "musicxml/instrument_handler.h"
#include "musicxml/keys_in_time.h"
#include "musicxml/messages.h"
#include "musicxml/pitch_words.h"
#include "musicxml/standing_elements.h"
#include "stream/byte_words.h"
#include "stream/markup.h"
#include "stream/tag_search.h"
#include "stream/tag_set_search.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kMeasureTag = "<measure number";
// How far a musician's transposition stays behind the end of the bytes read:
// an <attributes>, and the look back for its measure's start, with a few
// bytes to spare for a tag cut there.
constexpr std::size_t kBehind = kLookBack + kLongestAttributesAhead + 64;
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

// Untraced, a measure's start tag needs nothing: the searches pass it.
Measures measuresFor(bool traced) { return traced ? Measures::kStop : Measures::kPass; }

}  // namespace

ScoreScanner::ScoreScanner(const ScoreTransposition& how, bool countLines, bool traced)
    : key_(how.key),
      full_(how.full ? std::optional<FullMode>(std::in_place, *how.full, measuresFor(traced))
                     : std::nullopt),
      mover_(how.key, full_ ? &*full_ : nullptr),
      window_(countLines),
      only_(how.only),
      traced_(traced),
      search_(tagOfInterestSearch(measuresFor(traced))) {}

ScoreScanner::~ScoreScanner() = default;

void ScoreScanner::shiftBack(std::size_t by) {
  pos_ -= by;
  if (inPitch_) pitch_.shiftBack(by);
  if (held_) {
    held_->start -= by;
    held_->search.from -= by;
  }
  attributesLookedFor_ -= std::min(attributesLookedFor_, by);
  measureSoFar_.shiftBack(by);
  for (AttributesAhead& ahead : attributesAhead_) {
    ahead.measure -= by;
    ahead.at -= by;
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

bool ScoreScanner::putBeforeNote(std::string_view text, std::size_t at,
                                 const Instrument& instrument) {
  const std::string before = attributesBeforeNote(text, at, instrument);
  return window_.output().replace(text, at, 0, {before}, *out_) ||
         fail(text, at, std::string(messages::kOverlappingEdits));
}

bool ScoreScanner::feed(std::string_view piece, OutputBuffer& out, OutputBuffer& console) {
  const std::span<char> into = room(piece.size());
  if (!piece.empty()) std::memcpy(into.data(), piece.data(), piece.size());
  return feed(piece.size(), out, console);
}

bool ScoreScanner::feed(std::size_t filled, OutputBuffer& out, OutputBuffer& console) {
  if (failure_) return false;
  window_.takeIn(filled);
  std::span<char> writable = window_.text();
  if (full_) {
    // A key or <transpose> that holds from its measure's start is found
    // before the pass reaches the measure: the pass stays a look back and
    // an <attributes> behind the bytes looked through, whatever the pieces.
    lookForAttributesAhead(std::string_view(writable.data(), writable.size()));
    writable = writable.first(std::max(pos_, writable.size() - std::min(writable.size(), kBehind)));
  }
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
  if (waiting_ && !spellWaitingNote(writable)) return false;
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
bool ScoreScanner::scanAs(std::span<char> writable, bool atEnd) {
  const std::string_view text(writable.data(), writable.size());
  const PitchSinks sinks{window_.output(), *out_, *console_, range_, traced_};
  cutTag_ = false;
  for (;;) {
    if (measure_ || markup_ != Markup::kNone || inPitch_ || (kFull && held_)) {
      const Step step = goOnWithOpen<kFull>(writable, atEnd);
      if (step == Step::kGoOn) continue;
      return step == Step::kWait;
    }
    if constexpr (kFull) {
      if (waiting_ && pos_ - waiting_->pitch.start > kLongestPitchElement) {
        return fail(text, waiting_->pitch.start, std::string(messages::kNoteTooLong));
      }
    }
    const std::size_t lt = moveTidyRun<kFull>(writable, sinks);
    if constexpr (kFull) {
      if (waiting_ && std::min(lt, text.size()) - waiting_->pitch.start > kLongestPitchElement) {
        return fail(text, waiting_->pitch.start, std::string(messages::kNoteTooLong));
      }
    }
    if (lt == std::string_view::npos) {
      if (failure_) return false;
      pos_ = text.size();
      return true;
    }
    const Step step = startAt<kFull>(writable, lt, atEnd);
    if (step != Step::kGoOn) return step == Step::kWait;
  }
}
template bool ScoreScanner::scanAs<false>(std::span<char>, bool);
template bool ScoreScanner::scanAs<true>(std::span<char>, bool);

template <bool kFull>
[[gnu::always_inline]] inline ScoreScanner::Step ScoreScanner::goOnWithOpen(
    std::span<char> writable, bool atEnd) {
  const std::string_view text(writable.data(), writable.size());
  if (measure_) return readMeasureNumber(text, atEnd) ? Step::kGoOn : Step::kWait;
  if (markup_ != Markup::kNone) {
    const std::optional<std::size_t> end = markupEnd(text, markup_, pos_);
    if (!end) return Step::kWait;
    pos_ = *end;
    markup_ = Markup::kNone;
    window_.unmark();
    return Step::kGoOn;
  }
  if (inPitch_) {
    // Nothing past the longest pitch element is looked at, so where the
    // pieces are cut never changes the outcome.
    const std::string_view window(text.data(),
                                  std::min(text.size(), pitch_.start + kLongestPitchElement));
    std::size_t closeStart = 0;
    ReadFailure readFailure;  // filled in only when reading fails
    const ReadResult result = readPitchElement(window, pitch_, pos_, closeStart, readFailure);
    if (result == ReadResult::kFailed) {
      fail(text, readFailure.at, readFailure.reason);
      return Step::kFail;
    }
    if (result == ReadResult::kNeedMore) {
      if (window.size() < text.size()) {
        fail(text, pitch_.start, std::string(messages::kPitchTooLong));
        return Step::kFail;
      }
      return Step::kWait;
    }
    inPitch_ = false;
    return pitchRead<kFull>(writable, closeStart) ? Step::kGoOn : Step::kFail;
  }
  // A held element (full mode).
  bool waiting = false;
  if (!readHeld(writable, atEnd, waiting)) return Step::kFail;
  return waiting ? Step::kWait : Step::kGoOn;
}

namespace {

// What the bytes at a tag's '<' (`rest`, or `text` from `lt`) start, told
// byte by byte: on the path of every note, a library call costs more.

// "<note", a note's start tag.
[[gnu::always_inline]] inline bool startsNote(std::string_view text, std::size_t lt) {
  // "<note" as one word, then the byte that ends the name, nearly always '>'.
  // (Within eight bytes of the end, the note is told the slower way.)
  constexpr std::uint64_t kNote = bytesOf("<note"), kNoteMask = (std::uint64_t{1} << 40) - 1;
  const std::uint64_t word = eightBytesAt(text, lt);
  const char after = static_cast<char>(word >> 40);
  return (word & kNoteMask) == kNote && (after == '>' || isNameEnd(after));
}
// "<pitch", a pitch element's start tag, its name ended or cut.
[[gnu::always_inline]] inline bool startsPitch(std::string_view rest) {
  return rest.size() >= 6 && rest[1] == 'p' && rest[2] == 'i' && rest[3] == 't' && rest[4] == 'c' &&
         rest[5] == 'h' && (rest.size() == 6 || isNameEnd(rest[6]));
}
// "<part", a part's start tag.
[[gnu::always_inline]] inline bool startsPart(std::string_view rest) {
  return rest.size() >= 6 && rest[1] == 'p' && rest.substr(2, 3) == "art" && isNameEnd(rest[5]);
}
// "<measure number", a measure's start tag with its number first.
[[gnu::always_inline]] inline bool startsNumberedMeasure(std::string_view rest) {
  return rest.size() > 1 && rest[1] == 'm' && startsWithWords(rest, kMeasureWords);
}

}  // namespace

template <bool kFull>
[[gnu::always_inline]] inline std::size_t ScoreScanner::moveTidyRun(std::span<char> writable,
                                                                    const PitchSinks& sinks) {
  const std::string_view text(writable.data(), writable.size());
  for (;;) {
    std::size_t lt;
    if constexpr (kFull) {
      lt = findTagStartingWith(text, pos_, full_->secondBytes());
    } else {
      lt = search_(text, pos_);
    }
    if (lt == std::string_view::npos || text.size() - lt < 2) return lt;
    if constexpr (kFull) {
      const bool standing = !waiting_ && !partStays_;
      // A note starts: nearly every one is a "<note" between two pitch
      // elements, told here without the rest of the loop.
      if (standing && startsNote(text, lt)) {
        takeAttributesAhead(lt);
        if (const Instrument* owed = full_->noteStarts(); owed && !putBeforeNote(text, lt, *owed)) {
          return std::string_view::npos;
        }
        pos_ = lt + 5;
        continue;
      }
      // Most notations and many attributes elements change nothing.
      if (standing && (text[lt + 1] == 'n' || text[lt + 1] == 'a')) {
        if (const std::optional<std::size_t> end = passOver(text, lt)) {
          pos_ = *end;
          continue;
        }
        if (const std::optional<StandingAccidental> accidental =
                accidentalAt(text, lt, full_->note())) {
          if (!accidental->sign.empty() &&
              !window_.output().replace(text, accidental->signAt, accidental->signLength,
                                        {accidental->sign}, sinks.out)) {
            fail(text, lt, std::string(messages::kOverlappingEdits));
            return std::string_view::npos;
          }
          pos_ = accidental->end;
          continue;
        }
      }
    }
    // Only "<p" can start one; a note that waits for its staff is held as
    // read.
    if (text[lt + 1] != 'p' || partStays_) return lt;
    if constexpr (kFull) {
      if (full_->noteWaitsForStaff()) return lt;
    }
    const TidyOutcome outcome = mover_.move<kFull>(writable, lt, sinks, pos_);
    if (outcome == TidyOutcome::kOverlap) {
      fail(text, lt, std::string(messages::kOverlappingEdits));
      return std::string_view::npos;
    }
    if (outcome != TidyOutcome::kWritten) return lt;
  }
}

template <bool kFull>
ScoreScanner::Step ScoreScanner::startAt(std::span<char> writable, std::size_t lt, bool atEnd) {
  const std::string_view text(writable.data(), writable.size());
  const std::string_view rest(text.data() + lt, text.size() - lt);
  if (!atEnd && tagIsCut(rest)) {
    pos_ = lt;
    cutTag_ = true;
    return Step::kWait;
  }
  const char kind = rest.size() > 1 ? rest[1] : '\0';
  if (kind == '!' || kind == '?') {
    const std::optional<Markup> markup = markupAt(rest);
    if (markup && *markup != Markup::kNone) {
      markup_ = *markup;
      window_.mark(lt);
      pos_ = lt + openerSizeOf(*markup);
      return Step::kGoOn;
    }
  }
  if (only_ && startsPart(rest) && !enterPart<kFull>(writable, lt, atEnd)) {
    return failure_ ? Step::kFail : Step::kWait;
  }
  // In a part that stays, only the measures' banners are written.
  if (partStays_ && kind != 'm') {
    pos_ = lt + 1;
    return Step::kGoOn;
  }
  // (A tidy one has been moved already.)
  if (startsPitch(rest)) return openPitch(text, lt, atEnd);
  if (traced_ && startsNumberedMeasure(rest)) {
    measure_ = MeasureNumber{};
    pos_ = lt + kMeasureTag.size();
    return Step::kGoOn;
  }
  pos_ = lt + 1;
  if constexpr (kFull) return holdOrNote(writable, lt, atEnd);
  return Step::kGoOn;
}

ScoreScanner::Step ScoreScanner::openPitch(std::string_view text, std::size_t lt, bool atEnd) {
  // Nearly every start tag is the bare "<pitch>".
  StartTag tag{ReadResult::kComplete, lt + 7};
  if (text.size() - lt < 7 || text[lt + 6] != '>') {
    const std::string_view window(text.data(), std::min(text.size(), lt + kLongestPitchElement));
    ReadFailure readFailure;
    tag = readPitchStartTag(window, lt + 6, readFailure);
    if (tag.result == ReadResult::kFailed) {
      fail(text, readFailure.at, readFailure.reason);
      return Step::kFail;
    }
    if (tag.result == ReadResult::kNeedMore) {
      if (window.size() < text.size()) {
        fail(text, lt, std::string(messages::kPitchTooLong));
        return Step::kFail;
      }
      if (atEnd) {
        fail(text, lt, std::string(messages::kEndsInsidePitch));
        return Step::kFail;
      }
      pos_ = lt;
      cutTag_ = true;
      return Step::kWait;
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
  return Step::kGoOn;
}

ScoreScanner::Step ScoreScanner::holdOrNote(std::span<char> writable, std::size_t lt, bool atEnd) {
  const std::string_view rest(writable.data() + lt, writable.size() - lt);
  const FullTag tag = full_->classify(rest, atEnd);
  if (tag == FullTag::kNone) return Step::kGoOn;
  if (tag == FullTag::kCut) {
    pos_ = lt;
    cutTag_ = true;
    return Step::kWait;
  }
  if (rowOf(tag).hold == Hold::kNothing) {
    // A note that waited for its staff has none: it is on the first.
    if (waiting_ && !spellWaitingNote(writable)) return Step::kFail;
    if (tag == FullTag::kNoteStart) {
      takeAttributesAhead(lt);
      const Instrument* owed = full_->noteStarts();
      if (owed && !putBeforeNote(std::string_view(writable.data(), writable.size()), lt, *owed)) {
        return Step::kFail;
      }
    }
    return Step::kGoOn;
  }
  // Past its staff's place a note has none: it is on the first.
  if (waiting_ && tag != FullTag::kAccidental && tag != FullTag::kStaff &&
      !spellWaitingNote(writable)) {
    return Step::kFail;
  }
  if (tag == FullTag::kHarmony) takeAttributesAhead(lt);
  held_ = Held{tag, lt, EndSearch{lt, false}};
  return Step::kGoOn;
}

}  // namespace notavo
