#include "transpose/pitch_block_rewriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "messages.h"
#include "transpose/note_table.h"
#include "transpose/tag_readers.h"

namespace notavo {

namespace {

constexpr std::string_view kMeasurePrefix = "<measure number=\"";
constexpr std::string_view kPitchLine = "        <pitch>";
constexpr std::string_view kPitchStartTag = "<pitch>";
constexpr std::string_view kPitchEndTag = "</pitch>";
constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 9;
// An alter beyond this many semitones is not a spelling of any note.
constexpr int kLargestAlter = 1000;
// A pitch element holds a step, an alter and an octave: a few dozen bytes.
// One this long is not a pitch element, and holding it back would cost
// memory and time for nothing.
constexpr std::size_t kLongestPitchElement = 64 * 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isNameEnd(char c) { return isSpace(c) || c == '>' || c == '/'; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// `text.find(c, from)` for the few bytes between tags, without the cost of a
// library call.
std::size_t findNear(std::string_view text, char c, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == c) return at;
  }
  return std::string_view::npos;
}

// True when `text` starts with `literal`; written out so that it compiles to
// a few byte compares on the path every tag takes.
template <std::size_t N>
bool startsWith(std::string_view text, const char (&literal)[N]) {
  if (text.size() < N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (text[i] != literal[i]) return false;
  }
  return true;
}

// Eight bytes of `text` from `at` as one number, the first byte lowest; 0
// when there are fewer.
std::uint64_t eightBytesAt(std::string_view text, std::size_t at) {
  const std::string_view bytes = text.substr(at, 8);
  std::uint64_t value = 0;
  if (bytes.size() < sizeof value) return value;  // matches no tag
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes.data(), sizeof value);  // one load
  } else {
    for (std::size_t i = 0; i < 8; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
  }
  return value;
}

constexpr std::uint64_t bytesOf(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return value;
}
constexpr std::uint64_t kMaskSix = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kMaskSeven = (std::uint64_t{1} << 56) - 1;
constexpr std::uint64_t kStepTag = bytesOf("<step>");
constexpr std::uint64_t kAlterTag = bytesOf("<alter>");
constexpr std::uint64_t kOctaveTag = bytesOf("<octave>");

// `a == b` for the few bytes of a tag name, without a library call.
bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The first byte at or after `at` that is not white space (or the end):
// sixteen bytes at a time, so that a line end and its indentation take one
// step.
std::size_t skipSpace(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  while (text.size() - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, lineFeed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, carriageReturn)));
    const auto other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (other != 0) return at + static_cast<unsigned>(std::countr_zero(other));
    at += 16;
  }
#endif
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

void appendNumber(std::string& text, std::int64_t value) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}
bool allSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return isSpace(c); });
}

// Where a tag of the pitch element ends: its name may be followed by white
// space only, then '>' (or "/>" for an empty element). These tags carry no
// attributes.
struct TagEnd {
  enum Kind { kClosed, kEmpty, kCut, kMalformed } kind;
  std::size_t gt;  // the '>' for kClosed and kEmpty
};
TagEnd tagEndAfter(std::string_view text, std::size_t nameEnd) {
  std::size_t at = nameEnd;
  while (at < text.size() && isSpace(text[at])) ++at;
  if (at == text.size()) return TagEnd{TagEnd::kCut, 0};
  if (text[at] == '>') return TagEnd{TagEnd::kClosed, at};
  if (text[at] != '/') return TagEnd{TagEnd::kMalformed, 0};
  if (at + 1 == text.size()) return TagEnd{TagEnd::kCut, 0};
  return text[at + 1] == '>' ? TagEnd{TagEnd::kEmpty, at + 1} : TagEnd{TagEnd::kMalformed, 0};
}

// [first, last) of `text` inside [start, end) without surrounding white space.
struct Range {
  std::size_t first, last;
};
Range trimmed(std::string_view text, std::size_t start, std::size_t end) {
  while (start < end && isSpace(text[start])) ++start;
  while (end > start && isSpace(text[end - 1])) --end;
  return Range{start, end};
}

// The physical line of an element that stands alone on it: where it starts,
// where its line feed stands (npos for a last line without one), and where
// the next line starts. Only blanks lie between the element and those ends,
// so finding them costs no more than the blanks.
struct LineAround {
  std::size_t start, feed, next;
};

// The line around [start, end) when that is all there is on its line, but
// for blanks before it and blanks and a carriage return behind it.
std::optional<LineAround> lineStoodAlone(std::string_view text, std::size_t start,
                                         std::size_t end) {
  std::size_t lineStart = start;
  while (lineStart > 0 && isBlank(text[lineStart - 1])) --lineStart;
  if (lineStart > 0 && text[lineStart - 1] != '\n') return std::nullopt;
  std::size_t feed = end;
  while (feed < text.size() && (isBlank(text[feed]) || text[feed] == '\r')) ++feed;
  if (feed == text.size()) return LineAround{lineStart, std::string_view::npos, feed};
  if (text[feed] != '\n') return std::nullopt;
  return LineAround{lineStart, feed, feed + 1};
}

// The line end of a line: CR LF, LF, or nothing for a last line without one.
std::string_view lineEnding(std::string_view text, const LineAround& line) {
  if (line.feed == std::string_view::npos) return {};
  if (line.feed > line.start && text[line.feed - 1] == '\r') return "\r\n";
  return "\n";
}

// An octave from 0 to 9 written as an integer: an optional plus sign, then
// digits.
std::optional<int> parseOctave(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

// An alter value, a decimal number of semitones: its whole part (toward zero)
// and the digits of its fraction, which keeps the sign of the whole value.
struct AlterValue {
  int whole = 0;
  bool negative = false;
  std::string fraction;  // without trailing zeros; empty for a whole number
};

std::optional<AlterValue> parseAlter(std::string_view text) {
  AlterValue value;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) value.negative = text[i++] == '-';
  bool anyDigit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    value.whole = std::min(value.whole * 10 + (text[i] - '0'), kLargestAlter + 1);
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      anyDigit = true;
      value.fraction.push_back(text[i]);
    }
  }
  if (!anyDigit || i != text.size() || value.whole > kLargestAlter) return std::nullopt;
  while (!value.fraction.empty() && value.fraction.back() == '0') value.fraction.pop_back();
  if (value.negative) value.whole = -value.whole;
  return value;
}

// The alter a transposed note gets: the table's accidental (0 or 1) plus the
// fraction the note had, so that a microtone keeps its quarter or third.
// Empty when the note is a plain natural.
std::string composeAlter(int accidental, const AlterValue& old) {
  if (old.fraction.empty()) return accidental == 0 ? std::string() : std::string("1");
  if (!old.negative) return std::to_string(accidental) + "." + old.fraction;
  if (accidental == 0) return "-0." + old.fraction;
  // 1 - 0.f: the tens complement of the fraction's digits. The last digit is
  // not zero, so it alone is taken from ten and every other digit from nine.
  std::string digits = old.fraction;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int from = i + 1 == digits.size() ? 10 : 9;
    digits[i] = static_cast<char>('0' + from - (digits[i] - '0'));
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

// A note name (at most three bytes) padded to two, written at `at`; gives
// where the next byte goes.
std::size_t appendPadded(std::array<char, 48>& line, std::size_t at, std::string_view name) {
  for (std::size_t i = 0; i < name.size() && i < 3; ++i) line[at++] = name[i];
  for (std::size_t i = name.size(); i < 2; ++i) line[at++] = ' ';
  return at;
}

}  // namespace

// Reads the elements of a pitch element written plainly, from behind its
// start tag: white space, then step, alter and octave elements, each at most
// once and without attributes or markup, then "</pitch>". Fills them in and
// gives where the end tag starts; gives nothing, with `pitch` untouched, for
// anything else, which the tag by tag scan then reads.
std::optional<std::size_t> PitchBlockRewriter::readPlainPitch(std::string_view text,
                                                              OpenPitch& pitch) {
  OpenPitch read = pitch;
  std::size_t at = read.tagEnd;
  for (;;) {
    at = skipSpace(text, at);
    if (text.size() - at < kPitchEndTag.size() || text[at] != '<') return std::nullopt;
    if (text[at + 1] == '/') {
      if (!startsWith(text.substr(at), "</pitch>")) return std::nullopt;
      pitch = read;
      return at;
    }
    // The tag's name and '>' in one compare: "<step>", "<alter>", "<octave>".
    const std::uint64_t tag = eightBytesAt(text, at);
    std::optional<ElementSpan>* slot = nullptr;
    std::size_t nameSize = 0;
    if ((tag & kMaskSix) == kStepTag) {
      slot = &read.step, nameSize = 4;
    } else if ((tag & kMaskSeven) == kAlterTag) {
      slot = &read.alter, nameSize = 5;
    } else if (tag == kOctaveTag) {
      slot = &read.octave, nameSize = 6;
    } else {
      return std::nullopt;
    }
    if (slot->has_value()) return std::nullopt;
    const std::size_t contentStart = at + nameSize + 2;
    const std::size_t endTag = findNear(text, '<', contentStart);
    // The end tag is the start tag with a '/' behind its '<'.
    if (endTag == std::string_view::npos || text.size() - endTag < nameSize + 3 ||
        text[endTag + 1] != '/' ||
        !sameBytes(text.substr(endTag + 2, nameSize + 1), text.substr(at + 1, nameSize + 1))) {
      return std::nullopt;
    }
    const std::size_t elementEnd = endTag + nameSize + 3;
    *slot = ElementSpan{at, elementEnd, contentStart, endTag};
    at = elementEnd;
  }
}

// Nearly every pitch element is written plainly; one read straight through
// costs far less than a tag at a time. Within the longest pitch element from
// its start, reading several lines at once gives what a line at a time would.
bool PitchBlockRewriter::readPlainPitchThrough(std::string_view text, std::size_t& pos,
                                               std::string& console) {
  const std::string_view window =
      text.substr(0, std::min(text.size(), pitch_->start + kLongestPitchElement));
  const std::optional<std::size_t> closeStart = readPlainPitch(window, *pitch_);
  if (!closeStart) return true;  // still open: read a tag at a time
  if (!closePitch(text, *closeStart, console)) return false;
  pitch_.reset();
  pos = *closeStart + kPitchEndTag.size();
  return true;
}

PitchBlockRewriter::PitchBlockRewriter(std::int64_t key) : key_(key) {}

bool PitchBlockRewriter::fail(std::string_view text, std::size_t at, std::string reason) {
  failure_ =
      RewriteFailure{pendingFirstLine_ + countLineFeeds(text.substr(0, at)), std::move(reason)};
  return false;
}

std::optional<RewriteFailure> PitchBlockRewriter::processLine(std::string_view line,
                                                              std::string& out,
                                                              std::string& console) {
  if (failure_) return failure_;
  if (line.empty()) return std::nullopt;  // no line at all: nothing to hold or copy
  if (held_.empty()) return processLines(line, out, console);

  // A pitch element opened in an earlier piece of the score: the lines are
  // held until it closes.
  ++linesSeen_;
  held_.append(line);
  std::size_t pos = resumeAt_;
  const ScanResult result = scan(held_, pos, console);
  if (result == ScanResult::kFailed) return failure_;
  if (result == ScanResult::kNeedMore) {
    if (!fitsInPitchElement(held_, pos)) return failure_;
    resumeAt_ = pos;
    return std::nullopt;
  }
  if (!applyEdits(held_, out)) return failure_;
  held_.clear();
  resumeAt_ = 0;
  return std::nullopt;
}

std::optional<RewriteFailure> PitchBlockRewriter::processLines(std::string_view lines,
                                                               std::string& out,
                                                               std::string& console) {
  while (!lines.empty() && !failure_) {
    if (!held_.empty()) {
      const std::size_t length = std::min(lines.find('\n'), lines.size() - 1) + 1;
      processLine(lines.substr(0, length), out, console);
      lines.remove_prefix(length);
      continue;
    }
    std::size_t tagAt = std::string_view::npos;
    if (openMarkup_ == Markup::kNone) {
      // Outside any pitch, comment or other markup, the lines before the one
      // with the next tag of interest pass unchanged and show nothing.
      std::uint64_t feeds = 0;
      const std::size_t tag = findTagOfInterest(lines, feeds);
      const std::size_t quiet =
          tag == std::string_view::npos ? lines.size() : lines.rfind('\n', tag) + 1;
      if (tag == std::string_view::npos && lines.back() != '\n') ++feeds;  // a last line
      out.append(lines.substr(0, quiet));
      linesSeen_ += feeds;
      lines.remove_prefix(quiet);
      if (lines.empty()) break;
      tagAt = tag - quiet;
    }

    // The pending text grows by a line at a time while a pitch element is
    // open, and is written once it closes; held back when the lines run out.
    pendingFirstLine_ = linesSeen_ + 1;
    const auto lineEndFrom = [&lines](std::size_t from) {
      return std::min(findNear(lines, '\n', from), lines.size() - 1) + 1;
    };
    std::size_t pos = 0;
    // A line that opens with a bare "<pitch>" tag: the element is opened
    // here, so that a plain one is read through all the lines it takes, and
    // the scan goes on from behind it to the end of its line.
    if (tagAt != std::string_view::npos && startsWith(lines.substr(tagAt), "<pitch>")) {
      pos = tagAt + kPitchStartTag.size();
      pitch_ = OpenPitch{tagAt, pos, std::nullopt, std::nullopt, std::nullopt};
      if (!readPlainPitchThrough(lines, pos, console)) return failure_;
    }
    std::size_t next = lineEndFrom(pos);
    std::size_t end = 0;
    for (;;) {
      linesSeen_ +=
          countLineFeeds(lines.substr(end, next - end)) + (lines[next - 1] == '\n' ? 0 : 1);
      end = next;
      const std::string_view text = lines.substr(0, end);
      const ScanResult result = scan(text, pos, console);
      if (result == ScanResult::kFailed) return failure_;
      if (result == ScanResult::kComplete) {
        if (!applyEdits(text, out)) return failure_;
        break;
      }
      if (!fitsInPitchElement(text, pos)) return failure_;
      if (end == lines.size()) {
        held_.assign(text);
        resumeAt_ = pos;
        break;
      }
      next = lineEndFrom(end);
    }
    lines.remove_prefix(end);
  }
  return failure_;
}

bool PitchBlockRewriter::fitsInPitchElement(std::string_view text, std::size_t pos) {
  const std::size_t elementStart = pitch_ ? pitch_->start : pos;
  if (text.size() - elementStart <= kLongestPitchElement) return true;
  return fail(text, elementStart, std::string(messages::kPitchTooLong));
}

void PitchBlockRewriter::continueWith(PitchBlockRewriter&& later) {
  const std::uint64_t linesBefore = linesSeen_;
  const int lowest = std::min(lowestPitch_, later.lowestPitch_);
  const int highest = std::max(highestPitch_, later.highestPitch_);
  *this = std::move(later);
  lowestPitch_ = lowest;
  highestPitch_ = highest;
  linesSeen_ += linesBefore;
  pendingFirstLine_ += linesBefore;
  if (failure_) failure_->line += linesBefore;
}

std::optional<RewriteFailure> PitchBlockRewriter::finish() const {
  if (failure_) return failure_;
  if (!held_.empty()) {
    return RewriteFailure{pendingFirstLine_, std::string(messages::kEndsInsidePitch)};
  }
  return std::nullopt;
}

PitchBlockRewriter::ScanResult PitchBlockRewriter::scan(std::string_view text, std::size_t& pos,
                                                        std::string& console) {
  for (;;) {
    if (openMarkup_ != Markup::kNone) {
      const std::string_view terminator = openMarkup_ == Markup::kComment ? "-->"
                                          : openMarkup_ == Markup::kCData ? "]]>"
                                                                          : "?>";
      const std::size_t close = text.find(terminator, pos);
      if (close == std::string_view::npos) {
        pos = text.size();
        return pitch_ ? ScanResult::kNeedMore : ScanResult::kComplete;
      }
      pos = close + terminator.size();
      openMarkup_ = Markup::kNone;
      continue;
    }

    const std::size_t lt = findNear(text, '<', pos);
    const std::size_t stop = lt == std::string_view::npos ? text.size() : lt;
    if (pitch_ && !allSpace(text.substr(pos, stop - pos))) {
      fail(text, pos, std::string(messages::kTextInsidePitch));
      return ScanResult::kFailed;
    }
    if (lt == std::string_view::npos) {
      pos = text.size();
      return pitch_ ? ScanResult::kNeedMore : ScanResult::kComplete;
    }

    const std::string_view rest = text.substr(lt);
    if (startsWith(rest, "<!--")) {
      openMarkup_ = Markup::kComment;
      pos = lt + 4;
      continue;
    }
    if (startsWith(rest, "<![CDATA[") || startsWith(rest, "<?")) {
      if (pitch_) {
        fail(text, lt, std::string(messages::kTextInsidePitch));
        return ScanResult::kFailed;
      }
      openMarkup_ = rest[1] == '?' ? Markup::kProcessingInstruction : Markup::kCData;
      pos = lt + (rest[1] == '?' ? 2 : 9);
      continue;
    }
    if (pitch_) {
      const ScanResult result = scanTagInPitch(text, lt, pos, console);
      if (result != ScanResult::kComplete) return result;
      continue;
    }

    if (startsWith(rest, "<pitch") && (rest.size() == 6 || isNameEnd(rest[6]))) {
      const TagEnd end = tagEndAfter(text, lt + 6);
      if (end.kind == TagEnd::kCut) {
        pos = lt;
        return ScanResult::kNeedMore;
      }
      if (end.kind != TagEnd::kClosed) {
        fail(text, lt,
             end.kind == TagEnd::kEmpty ? std::string(messages::kEmptyPitch)
                                        : messages::malformedTag("pitch"));
        return ScanResult::kFailed;
      }
      pitch_ = OpenPitch{lt, end.gt + 1, std::nullopt, std::nullopt, std::nullopt};
      pos = end.gt + 1;
      if (!readPlainPitchThrough(text, pos, console)) return ScanResult::kFailed;
      continue;
    }
    if (startsWith(rest, "<measure number")) {
      // The banner shows the digits of the tag behind its number prefix; it
      // never reads past the tag, the line, or into the next tag.
      std::size_t tagEnd = lt + 1;
      while (tagEnd < text.size() && text[tagEnd] != '>' && text[tagEnd] != '<' &&
             text[tagEnd] != '\n') {
        ++tagEnd;
      }
      console.append(messages::kMeasureBannerStart);
      appendNumber(console, numberAfterTag(text.substr(0, tagEnd), lt, kMeasurePrefix));
      console.append(messages::kMeasureBannerEnd);
    }
    pos = lt + 1;
  }
}

PitchBlockRewriter::ScanResult PitchBlockRewriter::scanTagInPitch(std::string_view text,
                                                                  std::size_t lt, std::size_t& pos,
                                                                  std::string& console) {
  const bool closing = lt + 1 < text.size() && text[lt + 1] == '/';
  const std::size_t nameStart = lt + 1 + (closing ? 1 : 0);
  std::size_t nameEnd = nameStart;
  while (nameEnd < text.size() && !isNameEnd(text[nameEnd])) ++nameEnd;
  const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
  const TagEnd end = tagEndAfter(text, nameEnd);
  if (end.kind == TagEnd::kCut) {
    pos = lt;
    return ScanResult::kNeedMore;
  }
  std::optional<ElementSpan>* slot = name == "step"     ? &pitch_->step
                                     : name == "alter"  ? &pitch_->alter
                                     : name == "octave" ? &pitch_->octave
                                                        : nullptr;
  if (closing && name != "pitch") {
    fail(text, lt, messages::endTagWithoutStart(name));
    return ScanResult::kFailed;
  }
  if (!closing && slot == nullptr) {
    fail(text, lt, messages::elementInsidePitch(name));
    return ScanResult::kFailed;
  }
  if (end.kind == TagEnd::kMalformed || (closing && end.kind == TagEnd::kEmpty)) {
    fail(text, lt, messages::malformedTag(std::string(closing ? "/" : "").append(name)));
    return ScanResult::kFailed;
  }
  if (closing) {
    if (!closePitch(text, lt, console)) return ScanResult::kFailed;
    pitch_.reset();
    pos = end.gt + 1;
    return ScanResult::kComplete;
  }
  if (slot->has_value()) {
    fail(text, lt, messages::secondElement(name));
    return ScanResult::kFailed;
  }
  if (end.kind == TagEnd::kEmpty) {
    fail(text, lt, messages::emptyElement(name));
    return ScanResult::kFailed;
  }
  // The content runs to the end tag; it holds no markup.
  const std::size_t contentStart = end.gt + 1;
  const std::size_t endTag = findNear(text, '<', contentStart);
  const std::size_t closeName = endTag + 2;  // behind "</"
  if (endTag == std::string_view::npos || closeName + name.size() >= text.size()) {
    pos = lt;
    return ScanResult::kNeedMore;
  }
  if (text[endTag + 1] != '/' || text.substr(closeName, name.size()) != name ||
      !isNameEnd(text[closeName + name.size()])) {
    fail(text, endTag, messages::markupInside(name));
    return ScanResult::kFailed;
  }
  const TagEnd closeEnd = tagEndAfter(text, closeName + name.size());
  if (closeEnd.kind == TagEnd::kCut) {
    pos = lt;
    return ScanResult::kNeedMore;
  }
  if (closeEnd.kind != TagEnd::kClosed) {
    fail(text, endTag, messages::malformedTag(std::string("/").append(name)));
    return ScanResult::kFailed;
  }
  *slot = ElementSpan{lt, closeEnd.gt + 1, contentStart, endTag};
  pos = closeEnd.gt + 1;
  return ScanResult::kComplete;
}

bool PitchBlockRewriter::closePitch(std::string_view text, std::size_t closeStart,
                                    std::string& console) {
  const OpenPitch& pitch = *pitch_;
  if (!pitch.step) return fail(text, closeStart, std::string(messages::kNoStep));
  if (!pitch.octave) return fail(text, closeStart, std::string(messages::kNoOctave));

  const Range letter = trimmed(text, pitch.step->contentStart, pitch.step->contentEnd);
  const std::optional<int> letterIndex = letter.last - letter.first == 1
                                             ? noteIndexOf(makeNoteName(text[letter.first]))
                                             : std::nullopt;
  if (!letterIndex) {
    return fail(text, pitch.step->start, std::string(messages::kBadStep));
  }
  // The octave is one digit, as every exporter writes it; an integer such as
  // "04" or "+4" means the same and is rewritten as one digit.
  const Range digit = trimmed(text, pitch.octave->contentStart, pitch.octave->contentEnd);
  const std::optional<int> octaveValue =
      parseOctave(text.substr(digit.first, digit.last - digit.first));
  if (!octaveValue) {
    return fail(text, pitch.octave->start, std::string(messages::kBadOctave));
  }
  const int oldOctave = *octaveValue;

  AlterValue alter;
  char accidental = '\0';
  if (pitch.alter) {
    const Range value = trimmed(text, pitch.alter->contentStart, pitch.alter->contentEnd);
    const std::optional<AlterValue> parsed =
        parseAlter(text.substr(value.first, value.last - value.first));
    if (!parsed) return fail(text, pitch.alter->start, std::string(messages::kBadAlter));
    alter = *parsed;
    // The trace names the note as written: "1" shows as a sharp, anything
    // else by its first character (a flat as '-').
    accidental = text[value.first] == '1' ? '+' : text[value.first];
  }
  const NoteName oldName = makeNoteName(text[letter.first], accidental);

  const int pitchNumber = *letterIndex + alter.whole + kSemitonesPerOctave * oldOctave;
  highestPitch_ = std::max(highestPitch_, pitchNumber);
  lowestPitch_ = std::min(lowestPitch_, pitchNumber);

  const ShiftedNote shifted =
      shiftNote(static_cast<int>(floorMod(pitchNumber, 12)), floorDiv(pitchNumber, 12), key_);
  if (shifted.octave < kLowestOctave || shifted.octave > kHighestOctave) {
    return fail(text, pitch.start, messages::octaveOutOfRange(shifted.octave));
  }
  const NoteName newName = noteNameAt(shifted.index);

  // "(57) 4 A  - 5 C \n", put together on the stack and appended at once.
  std::array<char, 48> trace{};
  std::size_t used = 0;
  trace[used++] = '(';
  used = static_cast<std::size_t>(
      std::to_chars(trace.data() + used, trace.data() + 16, pitchNumber).ptr - trace.data());
  trace[used++] = ')';
  trace[used++] = ' ';
  trace[used++] = static_cast<char>('0' + oldOctave);
  trace[used++] = ' ';
  used = appendPadded(trace, used, oldName.text());
  trace[used++] = ' ';
  trace[used++] = '-';
  trace[used++] = ' ';
  trace[used++] = static_cast<char>('0' + shifted.octave);
  trace[used++] = ' ';
  used = appendPadded(trace, used, newName.text());
  trace[used++] = '\n';
  console.append(trace.data(), used);

  // At most five edits: the letter, the digit, the old alter, the new alter
  // and the pitch line.
  // Their texts go one after another into editText_.
  std::array<Edit, 5> edits;
  std::size_t editCount = 0;
  auto edit = [&](std::size_t at, std::size_t length,
                  std::initializer_list<std::string_view> parts = {}, std::size_t indent = 0) {
    const std::size_t start = editText_.size();
    editText_.append(indent, ' ');
    for (const std::string_view part : parts) editText_.append(part);
    edits[editCount++] = Edit{at, length, start, editText_.size() - start};
  };
  const char newLetter = newName.letter();
  const char newDigit = static_cast<char>('0' + shifted.octave);
  edit(letter.first, 1, {std::string_view(&newLetter, 1)});
  edit(digit.first, digit.last - digit.first, {std::string_view(&newDigit, 1)});

  const std::string newAlter = composeAlter(newName.accidental() == '+' ? 1 : 0, alter);
  const ElementSpan& step = *pitch.step;
  const std::optional<LineAround> stepLine = lineStoodAlone(text, step.start, step.end);
  if (stepLine) {
    // One tag a line: the old alter goes with its line, a new one is a line of
    // its own below the step, indented like it.
    if (pitch.alter) {
      const ElementSpan& old = *pitch.alter;
      if (const std::optional<LineAround> line = lineStoodAlone(text, old.start, old.end)) {
        edit(line->start, line->next - line->start);
      } else {
        edit(old.start, old.end - old.start);
      }
    }
    if (!newAlter.empty()) {
      edit(stepLine->next, 0, {"<alter>", newAlter, "</alter>", lineEnding(text, *stepLine)},
           step.start - stepLine->start);
    }
  } else if (pitch.alter && !newAlter.empty()) {
    const ElementSpan& old = *pitch.alter;
    edit(old.contentStart, old.contentEnd - old.contentStart, {newAlter});
  } else if (pitch.alter) {
    edit(pitch.alter->start, pitch.alter->end - pitch.alter->start);
  } else if (!newAlter.empty()) {
    edit(step.end, 0, {"<alter>", newAlter, "</alter>"});
  }

  // A "<pitch>" line of its own is written as eight spaces and the tag; it
  // ends as the step line does.
  if (const std::optional<LineAround> line = lineStoodAlone(text, pitch.start, pitch.tagEnd)) {
    std::string_view ending = stepLine ? lineEnding(text, *stepLine) : std::string_view();
    if (ending.empty()) ending = lineEnding(text, *line);
    edit(line->start, line->next - line->start, {kPitchLine, ending});
  }

  // In text order, an insertion before a removal at the same place: an
  // insertion sort of at most five.
  for (std::size_t i = 1; i < editCount; ++i) {
    for (std::size_t j = i; j > 0; --j) {
      const Edit& a = edits[j - 1];
      const Edit& b = edits[j];
      if (a.at < b.at || (a.at == b.at && a.length <= b.length)) break;
      std::swap(edits[j - 1], edits[j]);
    }
  }
  edits_.insert(edits_.end(), edits.begin(),
                edits.begin() + static_cast<std::ptrdiff_t>(editCount));
  return true;
}

bool PitchBlockRewriter::applyEdits(std::string_view text, std::string& out) {
  // Edits touch their own bytes of one pitch element each and come in
  // order; anything else would garble the score, so it stops the run.
  std::size_t cursor = 0;
  std::size_t size = text.size();
  for (const Edit& edit : edits_) {
    if (edit.at < cursor || edit.at + edit.length > text.size()) {
      return fail(text, edit.at, std::string(messages::kOverlappingEdits));
    }
    cursor = edit.at + edit.length;
    size = size - edit.length + edit.textLength;
  }
  // The pieces are mostly a few bytes: copied into room made at once rather
  // than appended one by one.
  std::size_t to = out.size();
  out.resize(to + size);
  const auto copy = [&out, &to](std::string_view piece) {
    if (piece.size() <= 16) {
      for (const char c : piece) out[to++] = c;
    } else {
      piece.copy(out.data() + to, piece.size());
      to += piece.size();
    }
  };
  cursor = 0;
  for (const Edit& edit : edits_) {
    copy(text.substr(cursor, edit.at - cursor));
    copy(std::string_view(editText_).substr(edit.textStart, edit.textLength));
    cursor = edit.at + edit.length;
  }
  copy(text.substr(cursor));
  edits_.clear();
  editText_.clear();
  return true;
}

}  // namespace notavo
