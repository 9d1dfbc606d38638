#include "transpose/pitch_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "messages.h"
#include "transpose/tag_readers.h"

namespace notavo {

namespace {

constexpr std::string_view kPitchEndTag = "</pitch>";

// `text.find(c, from)` for the few bytes between tags, without the cost of a
// library call.
std::size_t findNear(std::string_view text, char c, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == c) return at;
  }
  return std::string_view::npos;
}

// Where in [from, to) the first byte that is not white space stands; `to`
// when there is none.
std::size_t firstNonSpace(std::string_view text, std::size_t from, std::size_t to) {
  while (from < to && isXmlSpace(text[from])) ++from;
  return from;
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
  std::uint64_t value = 0;
  if (at > text.size() || text.size() - at < sizeof value) return value;  // matches no tag
  const char* const bytes = text.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes, sizeof value);  // one load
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
constexpr std::uint64_t kPitchEndTagBytes = bytesOf("</pitch>");
constexpr std::uint64_t kStepEndTag = bytesOf("</step>");
constexpr std::uint64_t kAlterEndTag = bytesOf("</alter>");
constexpr std::uint64_t kOctaveEndTagStart = bytesOf("</octave");
constexpr std::uint64_t kPitchLineLf = bytesOf("<pitch>\n");
constexpr std::uint64_t kPitchLineCr = bytesOf("<pitch>\r");
constexpr std::uint64_t kEightSpaces = bytesOf("        ");
constexpr std::uint64_t kOctaveEndTagEnd = bytesOf("/octave>");  // behind its '<'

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
  while (at < text.size() && isXmlSpace(text[at])) ++at;
  return at;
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
  while (at < text.size() && isXmlSpace(text[at])) ++at;
  if (at == text.size()) return TagEnd{TagEnd::kCut, 0};
  if (text[at] == '>') return TagEnd{TagEnd::kClosed, at};
  if (text[at] != '/') return TagEnd{TagEnd::kMalformed, 0};
  if (at + 1 == text.size()) return TagEnd{TagEnd::kCut, 0};
  return text[at + 1] == '>' ? TagEnd{TagEnd::kEmpty, at + 1} : TagEnd{TagEnd::kMalformed, 0};
}

ReadResult fail(ReadFailure& failure, std::size_t at, std::string reason) {
  failure = ReadFailure{at, std::move(reason)};
  return ReadResult::kFailed;
}

// Reads the elements of a pitch element written plainly, from behind its
// start tag, none of them read yet. Fills them in and gives where the end tag
// starts; gives nothing, with none of them filled in, for anything else.
std::optional<std::size_t> readPlainPitch(std::string_view text, PitchElement& read) {
  const auto notPlain = [&read]() -> std::optional<std::size_t> {
    read.step.reset();
    read.alter.reset();
    read.octave.reset();
    return std::nullopt;
  };
  std::size_t at = read.tagEnd;
  for (;;) {
    at = skipSpace(text, at);
    if (text.size() - at < kPitchEndTag.size() || text[at] != '<') return notPlain();
    if (text[at + 1] == '/') {
      if (eightBytesAt(text, at) != kPitchEndTagBytes) return notPlain();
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
      return notPlain();
    }
    if (slot->has_value()) return notPlain();
    const std::size_t contentStart = at + nameSize + 2;
    const std::size_t endTag = findNear(text, '<', contentStart);
    // The end tag is the start tag with a '/' behind its '<': its first
    // eight bytes in one compare, then the '>' of "</octave>".
    if (endTag == std::string_view::npos) return notPlain();
    const std::uint64_t end = eightBytesAt(text, endTag);
    const bool closed =
        slot == &read.step ? (end & kMaskSeven) == kStepEndTag
        : slot == &read.alter
            ? end == kAlterEndTag
            : end == kOctaveEndTagStart && text.size() - endTag > 8 && text[endTag + 8] == '>';
    if (!closed) return notPlain();
    const std::size_t elementEnd = endTag + nameSize + 3;
    *slot = ElementSpan{at, elementEnd, contentStart, endTag};
    at = elementEnd;
  }
}

// One tag inside the pitch element, at `lt`: a step, alter or octave element
// whole, or the end tag.
ReadResult readTagInPitch(std::string_view text, PitchElement& pitch, std::size_t lt,
                          std::size_t& pos, std::size_t& closeStart, ReadFailure& failure) {
  const bool closing = lt + 1 < text.size() && text[lt + 1] == '/';
  const std::size_t nameStart = lt + 1 + (closing ? 1 : 0);
  std::size_t nameEnd = nameStart;
  while (nameEnd < text.size() && !isNameEnd(text[nameEnd])) ++nameEnd;
  const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
  const TagEnd end = tagEndAfter(text, nameEnd);
  if (end.kind == TagEnd::kCut) {
    pos = lt;
    return ReadResult::kNeedMore;
  }
  std::optional<ElementSpan>* slot = name == "step"     ? &pitch.step
                                     : name == "alter"  ? &pitch.alter
                                     : name == "octave" ? &pitch.octave
                                                        : nullptr;
  if (closing && name != "pitch") return fail(failure, lt, messages::endTagWithoutStart(name));
  if (!closing && slot == nullptr) return fail(failure, lt, messages::elementInsidePitch(name));
  if (end.kind == TagEnd::kMalformed || (closing && end.kind == TagEnd::kEmpty)) {
    return fail(failure, lt, messages::malformedTag(std::string(closing ? "/" : "").append(name)));
  }
  if (closing) {
    closeStart = lt;
    pos = end.gt + 1;
    return ReadResult::kComplete;
  }
  if (slot->has_value()) return fail(failure, lt, messages::secondElement(name));
  if (end.kind == TagEnd::kEmpty) return fail(failure, lt, messages::emptyElement(name));
  // The content runs to the end tag; it holds no markup.
  const std::size_t contentStart = end.gt + 1;
  const std::size_t endTag = findNear(text, '<', contentStart);
  const std::size_t closeName = endTag + 2;  // behind "</"
  if (endTag == std::string_view::npos || closeName + name.size() >= text.size()) {
    pos = lt;
    return ReadResult::kNeedMore;
  }
  if (text[endTag + 1] != '/' || text.substr(closeName, name.size()) != name ||
      !isNameEnd(text[closeName + name.size()])) {
    return fail(failure, endTag, messages::markupInside(name));
  }
  const TagEnd closeEnd = tagEndAfter(text, closeName + name.size());
  if (closeEnd.kind == TagEnd::kCut) {
    pos = lt;
    return ReadResult::kNeedMore;
  }
  if (closeEnd.kind != TagEnd::kClosed) {
    return fail(failure, endTag, messages::malformedTag(std::string("/").append(name)));
  }
  *slot = ElementSpan{lt, closeEnd.gt + 1, contentStart, endTag};
  pos = closeEnd.gt + 1;
  return ReadResult::kNeedMore;  // read on: the element is not closed yet
}

// How many spaces stand in `text` from `at`.
std::size_t spacesAt(std::string_view text, std::size_t at) {
  const std::size_t from = at;
#if defined(__SSE2__)
  // Sixteen at a time, as most indentation comes.
  const __m128i space = _mm_set1_epi8(' ');
  while (text.size() - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
    if (spaces != 0xFFFFu) return at + static_cast<unsigned>(std::countr_one(spaces)) - from;
    at += 16;
  }
#endif
  while (at < text.size() && text[at] == ' ') ++at;
  return at - from;
}

// The lines of a tidy pitch element from its start tag's, which ends in CR
// LF when `kCrLf`, else in LF: one function for each, so that every check
// is a compare with a constant.
template <bool kCrLf>
std::optional<TidyPitch> readTidyLines(std::string_view text, std::size_t start) {
  constexpr std::size_t kLineEnd = kCrLf ? 2 : 1;
  // The line end's first byte is checked with the tag before it; then this.
  const auto lineEnds = [&](std::size_t at) {
    if constexpr (kCrLf) {
      return at + 1 < text.size() && text[at + 1] == '\n';
    } else {
      return true;
    }
  };
  constexpr char kFirst = kCrLf ? '\r' : '\n';
  constexpr std::uint64_t kStepEnd = bytesOf(kCrLf ? "</step>\r" : "</step>\n");
  TidyPitch pitch;
  pitch.crlf = kCrLf;
  pitch.indentStart = start + 7 + kLineEnd;
  const std::size_t indent = spacesAt(text, pitch.indentStart);
  std::size_t at = pitch.indentStart + indent;
  // "<step>C</step>"
  if ((eightBytesAt(text, at) & kMaskSix) != kStepTag || eightBytesAt(text, at + 7) != kStepEnd ||
      !lineEnds(at + 14)) {
    return std::nullopt;
  }
  pitch.letter = at + 6;
  pitch.afterStep = at + 14 + kLineEnd;
  // The next lines start with the same indentation.
  at = pitch.afterStep;
  if (spacesAt(text, at) != indent) return std::nullopt;
  at += indent;
  if ((eightBytesAt(text, at) & kMaskSeven) == kAlterTag) {
    // "<alter>-1</alter>"
    pitch.hasAlter = true;
    pitch.alterStart = at + 7;
    constexpr std::size_t kLongestAlter = 16;
    std::size_t close = pitch.alterStart;
    while (close < text.size() && close - pitch.alterStart <= kLongestAlter && text[close] != '<' &&
           !isXmlSpace(text[close])) {
      ++close;
    }
    if (close == pitch.alterStart || eightBytesAt(text, close) != kAlterEndTag ||
        text.size() - close < 9 || text[close + 8] != kFirst || !lineEnds(close + 8)) {
      return std::nullopt;
    }
    pitch.alterEnd = close;
    pitch.alterLineEnd = close + 8 + kLineEnd;
    at = pitch.alterLineEnd;
    if (spacesAt(text, at) != indent) return std::nullopt;
    at += indent;
  }
  // "<octave>4</octave>"
  if (eightBytesAt(text, at) != kOctaveTag || eightBytesAt(text, at + 10) != kOctaveEndTagEnd ||
      text.size() - at < 19 || text[at + 9] != '<' || text[at + 18] != kFirst ||
      !lineEnds(at + 18)) {
    return std::nullopt;
  }
  pitch.digit = at + 8;
  at = skipSpace(text, at + 18 + kLineEnd);
  if (eightBytesAt(text, at) != kPitchEndTagBytes) return std::nullopt;
  pitch.end = at + kPitchEndTag.size();
  return pitch;
}

}  // namespace

std::optional<TidyPitch> readTidyPitch(std::string_view text, std::size_t start) {
  // "\n        <pitch>" and its line end, LF or CR LF, which every line of the
  // element repeats.
  if (start < 9 || text[start - 9] != '\n' || eightBytesAt(text, start - 8) != kEightSpaces) {
    return std::nullopt;
  }
  const std::uint64_t tag = eightBytesAt(text, start);
  if (tag == kPitchLineLf) return readTidyLines<false>(text, start);
  if (tag == kPitchLineCr && text.size() - start > 8 && text[start + 8] == '\n') {
    return readTidyLines<true>(text, start);
  }
  return std::nullopt;
}

void PitchElement::shiftBack(std::size_t by) {
  start -= by;
  tagEnd -= by;
  for (std::optional<ElementSpan>* span : {&step, &alter, &octave}) {
    if (!span->has_value()) continue;
    (*span)->start -= by;
    (*span)->end -= by;
    (*span)->contentStart -= by;
    (*span)->contentEnd -= by;
  }
}

StartTag readPitchStartTag(std::string_view text, std::size_t nameEnd, ReadFailure& failure) {
  const TagEnd end = tagEndAfter(text, nameEnd);
  if (end.kind == TagEnd::kCut) return StartTag{ReadResult::kNeedMore};
  if (end.kind == TagEnd::kClosed) return StartTag{ReadResult::kComplete, end.gt + 1};
  const std::size_t lt = nameEnd - 6;  // "<pitch"
  fail(failure, lt,
       end.kind == TagEnd::kEmpty ? std::string(messages::kEmptyPitch)
                                  : messages::malformedTag("pitch"));
  return StartTag{ReadResult::kFailed};
}

ReadResult readPitchElement(std::string_view text, PitchElement& pitch, std::size_t& pos,
                            std::size_t& closeStart, ReadFailure& failure) {
  // Nearly every pitch element is written plainly; one read straight through
  // costs far less than a tag at a time.
  if (pos == pitch.tagEnd && !pitch.step && !pitch.alter && !pitch.octave && !pitch.inComment) {
    if (const std::optional<std::size_t> close = readPlainPitch(text, pitch)) {
      closeStart = *close;
      pos = *close + kPitchEndTag.size();
      return ReadResult::kComplete;
    }
  }
  for (;;) {
    if (pitch.inComment) {
      const std::size_t close = text.find("-->", pos);
      if (close == std::string_view::npos) {
        // The next bytes may finish a "-->" begun here.
        if (text.size() >= 2 && text.size() - 2 > pos) pos = text.size() - 2;
        return ReadResult::kNeedMore;
      }
      pos = close + 3;
      pitch.inComment = false;
      continue;
    }
    const std::size_t lt = findNear(text, '<', pos);
    const std::size_t stop = lt == std::string_view::npos ? text.size() : lt;
    if (const std::size_t other = firstNonSpace(text, pos, stop); other != stop) {
      return fail(failure, other, std::string(messages::kTextInsidePitch));
    }
    if (lt == std::string_view::npos) {
      pos = text.size();
      return ReadResult::kNeedMore;
    }
    const std::string_view rest = text.substr(lt);
    if (startsWith(rest, "<!--")) {
      pitch.inComment = true;
      pos = lt + 4;
      continue;
    }
    if (startsWith(rest, "<![CDATA[") || startsWith(rest, "<?")) {
      return fail(failure, lt, std::string(messages::kTextInsidePitch));
    }
    const ReadResult result = readTagInPitch(text, pitch, lt, pos, closeStart, failure);
    if (result != ReadResult::kNeedMore || pos == lt) return result;
  }
}

}  // namespace notavo
