#include "musicxml/pitch_reader.h"

#include "musicxml/messages.h"
#include "musicxml/pitch_words.h"
#include "stream/markup.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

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
    if (text.size() - at < kPitchEndTagSize || text[at] != '<') return notPlain();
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

}  // namespace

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
      pos = *close + kPitchEndTagSize;
      return ReadResult::kComplete;
    }
  }
  for (;;) {
    if (pitch.inComment) {
      const std::optional<std::size_t> end = markupEnd(text, Markup::kComment, pos);
      if (!end) return ReadResult::kNeedMore;
      pos = *end;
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
    const std::optional<Markup> markup = markupAt(text.substr(lt));
    if (markup == Markup::kComment) {
      pitch.inComment = true;
      pos = lt + openerSizeOf(Markup::kComment);
      continue;
    }
    if (markup == Markup::kCData || markup == Markup::kProcessingInstruction) {
      return fail(failure, lt, std::string(messages::kTextInsidePitch));
    }
    const ReadResult result = readTagInPitch(text, pitch, lt, pos, closeStart, failure);
    if (result != ReadResult::kNeedMore || pos == lt) return result;
  }
}

}  // namespace notavo
