#include "musicxml/tidy_pitch.h"

#include <cstring>

#include "musicxml/pitch_words.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// The lines of a tidy pitch element from its start tag's, which ends in CR
// LF when `kCrLf`, else in LF: one function for each, so that every check
// is a compare with a constant.
// The longest indentation of a tidy element's lines.
constexpr std::size_t kLongestIndent = 64;

// True when the `count` blanks at `at` are those at `like`, and no blank
// follows them.
bool indentedAlike(std::string_view text, std::size_t at, std::size_t like, std::size_t count) {
  return blanksAt(text, at) == count && text.compare(at, count, text, like, count) == 0;
}

template <bool kCrLf>
std::optional<TidyPitch> readTidyLines(std::string_view text, std::size_t start,
                                       std::size_t pitchIndent) {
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
  pitch.pitchIndent = pitchIndent;
  pitch.eightSpaces = pitchIndent == 8 && eightBytesAt(text, start - pitchIndent) == kEightSpaces;
  pitch.indentStart = start + 7 + kLineEnd;
  const std::size_t indent = blanksAt(text, pitch.indentStart);
  if (indent > kLongestIndent) return std::nullopt;
  std::size_t at = pitch.indentStart + indent;
  // "<step>C</step>"; each line's length is checked first, which spares the
  // word reads their own checks.
  if (at > text.size() || text.size() - at < 15 ||
      (eightBytesAt(text, at) & kMaskSix) != kStepTag || eightBytesAt(text, at + 7) != kStepEnd ||
      !lineEnds(at + 14)) {
    return std::nullopt;
  }
  pitch.letter = at + 6;
  pitch.afterStep = at + 14 + kLineEnd;
  // The next lines start with the same indentation.
  at = pitch.afterStep;
  if (!indentedAlike(text, at, pitch.indentStart, indent)) return std::nullopt;
  at += indent;
  if (at > text.size() || text.size() - at < 19) return std::nullopt;  // no octave line fits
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
    if (close == pitch.alterStart || text.size() - close < 9 ||
        eightBytesAt(text, close) != kAlterEndTag || text[close + 8] != kFirst ||
        !lineEnds(close + 8)) {
      return std::nullopt;
    }
    pitch.alterEnd = close;
    pitch.alterLineEnd = close + 8 + kLineEnd;
    at = pitch.alterLineEnd;
    if (!indentedAlike(text, at, pitch.indentStart, indent)) return std::nullopt;
    at += indent;
  }
  // "<octave>4</octave>"
  if (at > text.size() || text.size() - at < 19 || eightBytesAt(text, at) != kOctaveTag ||
      eightBytesAt(text, at + 10) != kOctaveEndTagEnd || text[at + 9] != '<' ||
      text[at + 18] != kFirst || !lineEnds(at + 18)) {
    return std::nullopt;
  }
  pitch.digit = at + 8;
  at = skipSpace(text, at + 18 + kLineEnd);
  if (eightBytesAt(text, at) != kPitchEndTagBytes) return std::nullopt;
  pitch.end = at + kPitchEndTagSize;
  return pitch;
}

}  // namespace

namespace {

// True when `literal` stands in `text` at `at`: a compare of a known length,
// which the compiler makes a word compare or two.
template <std::size_t kSize>
bool standsAt(std::string_view text, std::size_t at, const char (&literal)[kSize]) {
  return at <= text.size() && text.size() - at >= kSize - 1 &&
         std::memcmp(text.data() + at, literal, kSize - 1) == 0;
}

}  // namespace

std::optional<CompactPitch> readCompactPitch(std::string_view text, std::size_t start) {
  // Past the blanks from `at`: spaces and tabs, never a line end.
  const auto blanks = [&](std::size_t at) {
    // None in a minified score; sixteen at a time where there are.
    return at < text.size() && isBlank(text[at]) ? at + blanksAt(text, at) : at;
  };
  if (!standsAt(text, start, "<pitch>")) return std::nullopt;
  std::size_t at = blanks(start + 7);
  if (!standsAt(text, at, "<step>")) return std::nullopt;
  CompactPitch pitch;
  pitch.letter = at + 6;
  if (!standsAt(text, pitch.letter + 1, "</step>")) return std::nullopt;
  pitch.afterStep = pitch.letter + 1 + 7;
  at = blanks(pitch.afterStep);
  if (standsAt(text, at, "<alter>")) {
    pitch.hasAlter = true;
    pitch.alterElementStart = at;
    pitch.alterStart = at + 7;
    constexpr std::size_t kLongestAlter = 16;
    std::size_t close = pitch.alterStart;
    while (close < text.size() && close - pitch.alterStart <= kLongestAlter && text[close] != '<' &&
           !isXmlSpace(text[close])) {
      ++close;
    }
    if (close == pitch.alterStart || !standsAt(text, close, "</alter>")) return std::nullopt;
    pitch.alterEnd = close;
    pitch.alterElementEnd = close + 8;
    at = blanks(pitch.alterElementEnd);
  }
  if (!standsAt(text, at, "<octave>") || !standsAt(text, at + 9, "</octave>")) return std::nullopt;
  pitch.digit = at + 8;
  at = blanks(pitch.digit + 1 + 9);
  if (!standsAt(text, at, "</pitch>")) return std::nullopt;
  pitch.end = at + 8;
  return pitch;
}

std::optional<TidyPitch> readTidyPitch(std::string_view text, std::size_t start) {
  // A line feed, any indentation, "<pitch>" and its line end, LF or CR LF,
  // which every line of the element repeats.
  const std::optional<std::size_t> lineStart = indentStart(text, start, false, kLongestIndent);
  if (!lineStart || start > text.size()) return std::nullopt;
  const std::size_t pitchIndent = start - *lineStart;
  const std::uint64_t tag = eightBytesAt(text, start);
  if (tag == kPitchLineLf) return readTidyLines<false>(text, start, pitchIndent);
  if (tag == kPitchLineCr && text.size() - start > 8 && text[start + 8] == '\n') {
    return readTidyLines<true>(text, start, pitchIndent);
  }
  return std::nullopt;
}

}  // namespace notavo
