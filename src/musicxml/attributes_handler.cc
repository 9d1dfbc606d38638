#include "musicxml/attributes_handler.h"

#include <string>
#include <vector>

#include "music/numbers.h"
#include "musicxml/interval_elements.h"
#include "musicxml/messages.h"
#include "musicxml/note_handlers.h"
#include "stream/byte_words.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// A whole-number attribute (a staff's number, a tuning's line), or
// `otherwise` without one.
int numberAttribute(std::string_view attributes, int otherwise, std::string_view name = "number") {
  const std::optional<AttributeValue> number = attributeOf(attributes, name);
  if (!number) return otherwise;
  const std::optional<std::int64_t> value = parseWholeNumber(number->value);
  return value && *value > 0 ? static_cast<int>(*value) : otherwise;
}

// A simple child element as read: its content, and its tag's attributes.
struct Child {
  Content content;
  std::string_view attributes;
};

// The children of a <key> element that move.
// A key spelled step by step is a list of pairs, a step and its alter, each
// with the accidental that may follow it.
struct KeyPair {
  Child step;
  std::optional<Child> alter, accidental;
};
struct KeyParts {
  int staff = 0;
  std::optional<Child> cancel, fifths, mode;
  std::vector<KeyPair> pairs;
  std::vector<Child> octaves;
  std::size_t start = 0, end = 0;  // the element, where it was read child by child
};

// Takes the simple child `name` of a key where it moves; false for a name
// that is not a key's child ("mode" is, and stays).
bool takeKeyChild(KeyParts& key, std::string_view name, const Child& child) {
  if (sameShortText(name, "fifths")) {
    key.fifths = child;
  } else if (sameShortText(name, "cancel")) {
    key.cancel = child;
  } else if (sameShortText(name, "key-step")) {
    key.pairs.push_back(KeyPair{child, {}, {}});
  } else if (sameShortText(name, "key-alter")) {
    // An alter and an accidental belong to the step before them.
    if (!key.pairs.empty()) key.pairs.back().alter = child;
  } else if (sameShortText(name, "key-accidental")) {
    if (!key.pairs.empty()) key.pairs.back().accidental = child;
  } else if (sameShortText(name, "key-octave")) {
    key.octaves.push_back(child);
  } else if (sameShortText(name, "mode")) {
    key.mode = child;
  } else {
    return false;
  }
  return true;
}

ReadFailure failureAt(std::size_t at, std::string_view reason) {
  return ReadFailure{at, std::string(reason)};
}

// A key's step and alter as a letter (in octave 0) and its alter.
std::optional<ReadFailure> readPair(const KeyPair& pair, SpelledPitch& read) {
  const Content& step = pair.step.content;
  const std::optional<int> letter = step.text.size() == 1 ? letterOf(step.text[0]) : std::nullopt;
  if (!letter) return failureAt(step.at, messages::kBadKeyStep);
  std::optional<DecimalAlter> alter = DecimalAlter{};
  if (pair.alter) alter = parseDecimalAlter(pair.alter->content.text);
  if (!alter) return failureAt(pair.alter->content.at, messages::kBadKeyAlter);
  read = SpelledPitch{*letter, *alter};
  return std::nullopt;
}

// Where keys stay: the key as its letters' alters, from its fifths or its
// steps and alters, for the notes to move within.
std::optional<ReadFailure> keepKey(const KeyParts& key, std::optional<std::int64_t> fifths,
                                   PartContext& keys) {
  KeyAlters alters{};
  std::optional<int> minorTonic;
  if (fifths) {
    alters = keyAltersOf(*fifths);
    if (key.mode && trimmed(key.mode->content.text) == "minor") minorTonic = minorTonicOf(*fifths);
  }
  KeyFractions fractions{};
  for (const KeyPair& pair : key.pairs) {
    SpelledPitch step;
    if (auto failure = readPair(pair, step)) return failure;
    // A quarter tone in a key: the whole semitones, and the fraction beside.
    const auto letter = static_cast<std::size_t>(step.letter());
    alters[letter] = step.alter.whole();
    fractions[letter] = step.alter.plus(-step.alter.whole());
  }
  keys.onKeyInPlace(alters, key.staff, minorTonic, fractions);
  return std::nullopt;
}

// The key `key` (for every staff) written once for each staff, numbered,
// with the fifths `onEach` gives it, each on a line of its own where it
// stands on one.
std::string keysOnEachStaff(std::string_view text, const KeyParts& key,
                            const std::vector<std::int64_t>& onEach) {
  const std::string_view element = text.substr(key.start, key.end - key.start);
  const std::size_t fifthsAt = key.fifths->content.at - key.start;
  const std::size_t fifthsSize = key.fifths->content.text.size();
  const std::optional<std::string_view> indent = indentOf(text, key.start);
  std::string keys;
  for (std::size_t staff = 1; staff <= onEach.size(); ++staff) {
    if (staff > 1 && indent) keys.append(lineEndAfter(text, key.start)).append(*indent);
    std::string one(element);
    one.replace(fifthsAt, fifthsSize, std::to_string(onEach[staff - 1]));
    one.insert(4, " number=\"" + std::to_string(staff) + "\"");  // behind "<key"
    keys += one;
  }
  return keys;
}

std::optional<ReadFailure> rewriteKey(std::string_view text, const KeyParts& key, PartContext& keys,
                                      EditList& edits) {
  std::optional<std::int64_t> fifths;
  if (key.fifths) {
    fifths = parseWholeNumber(key.fifths->content.text);
    if (!fifths) return failureAt(key.fifths->content.at, messages::kBadFifths);
  }
  if (keys.keysStay()) return keepKey(key, fifths, keys);
  const MovedKey moved = keys.onKey(fifths, key.staff);
  // At concert pitch, a key for every staff of a part transposed on one
  // staff only lands differently on each: a key for each staff.
  if (keys.change() == PitchChange::kToConcert && key.staff == 0 && fifths && key.fifths &&
      !key.cancel && key.pairs.empty() && key.end > key.start) {
    if (const std::vector<std::int64_t> onEach = keys.keyOnEachStaff(*fifths); !onEach.empty()) {
      edits.add(key.start, key.end - key.start, keysOnEachStaff(text, key, onEach));
      return std::nullopt;
    }
  }
  if (key.fifths) {
    edits.add(key.fifths->content.at, key.fifths->content.text.size(),
              std::to_string(moved.fifths));
  }
  if (key.cancel) {
    const std::optional<std::int64_t> cancelled = parseWholeNumber(key.cancel->content.text);
    if (!cancelled) return failureAt(key.cancel->content.at, messages::kBadFifths);
    edits.add(key.cancel->content.at, key.cancel->content.text.size(),
              std::to_string(keys.movedFifths(*cancelled)));
  }
  // A key spelled step by step: each step and alter moves like a note.
  std::vector<std::int64_t> octaveShifts;
  for (const KeyPair& pair : key.pairs) {
    const Content& step = pair.step.content;
    SpelledPitch from;
    if (auto failure = readPair(pair, from)) return failure;
    const SpelledPitch to = movePitch(from, moved.interval);
    octaveShifts.push_back(to.octave() - from.octave());
    edits.add(step.at, step.text.size(), std::string(1, to.letterName()));
    if (pair.alter) {
      const std::string alterText = to.alter.text();
      edits.add(pair.alter->content.at, pair.alter->content.text.size(),
                alterText.empty() ? "0" : alterText);
    }
    if (pair.accidental) {
      rewriteSign(text, pair.accidental->attributes, pair.accidental->content, to.alter, edits);
    }
  }
  // A key octave names its step by number and follows its letter.
  for (const Child& octave : key.octaves) {
    const int number = numberAttribute(octave.attributes, 0);
    const std::optional<std::int64_t> value = parseWholeNumber(octave.content.text);
    if (number < 1 || static_cast<std::size_t>(number) > octaveShifts.size() || !value) continue;
    edits.add(octave.content.at, octave.content.text.size(),
              std::to_string(*value + octaveShifts[static_cast<std::size_t>(number) - 1]));
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Reads the attributes that matter, tag by tag, from the walker's place to
// the end of the element it started in.
class AttributesReader {
 public:
  AttributesReader(std::string_view text, PartContext& keys, EditList& edits)
      : text_(text), keys_(keys), edits_(edits) {}

  // Reads one tag; the depth tells when the element read has closed.
  std::optional<ReadFailure> read(const Tag& tag);
  int depth() const { return depth_; }

 private:
  std::string_view text_;
  PartContext& keys_;
  EditList& edits_;
  int depth_ = 0;
  std::optional<KeyParts> key_;
  int detailsStaff_ = 1;
  // The simple element open now: its name, where its content starts and its
  // attributes.
  std::string_view open_, openAttributes_;
  std::size_t openEnd_ = 0;
  // A staff tuning as it is read.
  int tuningLine_ = 0;
  std::optional<int> tuningLetter_;
  DecimalAlter tuningAlter_;
  std::int64_t tuningOctave_ = 0;
};

std::optional<ReadFailure> AttributesReader::read(const Tag& tag) {
  if (tag.kind == Tag::Kind::kStart) {
    ++depth_;
    open_ = tag.name;
    openAttributes_ = tag.attributes;
    openEnd_ = tag.end;
    if (sameShortText(tag.name, "key")) {
      key_ = KeyParts{numberAttribute(tag.attributes, 0), {}, {}, {}, {}, {}};
    } else if (sameShortText(tag.name, "staff-details")) {
      detailsStaff_ = numberAttribute(tag.attributes, 1);
    } else if (sameShortText(tag.name, "staff-tuning")) {
      tuningLine_ = numberAttribute(tag.attributes, 0, "line");
      tuningLetter_.reset();
      tuningAlter_ = DecimalAlter{};
      tuningOctave_ = 0;
    }
    return std::nullopt;
  }
  if (tag.kind == Tag::Kind::kEmpty) return std::nullopt;
  --depth_;
  if (sameShortText(tag.name, "key") && key_) {
    auto failure = rewriteKey(text_, *key_, keys_, edits_);
    key_.reset();
    return failure;
  }
  if (sameShortText(tag.name, "staff-tuning") && tuningLetter_ && tuningLine_ > 0) {
    keys_.setTuning(
        detailsStaff_, tuningLine_,
        naturalSemitone(kLettersPerOctave * tuningOctave_ + *tuningLetter_) + tuningAlter_.whole());
    return std::nullopt;
  }
  if (!sameShortText(tag.name, open_)) return std::nullopt;  // the end of an element with children
  const Child child{contentBetween(text_, openEnd_, tag.start), openAttributes_};
  const std::string_view name = tag.name;
  if (key_) {
    takeKeyChild(*key_, name, child);
  } else if (sameShortText(name, "staves")) {
    if (const auto staves = parseWholeNumber(child.content.text)) {
      keys_.setStaves(static_cast<int>(*staves));
    }
  } else if (sameShortText(name, "staff-lines")) {
    if (const auto lines = parseWholeNumber(child.content.text)) {
      keys_.setStaffLines(detailsStaff_, static_cast<int>(*lines));
    }
  } else if (sameShortText(name, "tuning-step")) {
    tuningLetter_ = child.content.text.size() == 1 ? letterOf(child.content.text[0]) : std::nullopt;
  } else if (sameShortText(name, "tuning-alter")) {
    tuningAlter_ = parseDecimalAlter(child.content.text).value_or(DecimalAlter{});
  } else if (sameShortText(name, "tuning-octave")) {
    tuningOctave_ = parseWholeNumber(child.content.text).value_or(0);
  }
  return std::nullopt;
}

// Reads the key whose start tag stands at `at` of `element` as walking it
// would, child by child: where it ends, when each child is one of a key's,
// written as a start tag, its text and its end tag. Nothing otherwise (an
// empty key, another child, or one holding more than text), for the key to
// be walked.
std::optional<std::size_t> readKeyQuickly(std::string_view text, std::string_view element,
                                          std::size_t at, KeyParts& key) {
  const std::optional<Tag> open = tagAt(element, at);
  if (!open || open->kind != Tag::Kind::kStart) return std::nullopt;
  key = KeyParts{numberAttribute(open->attributes, 0), {}, {}, {}, {}, {}, at, 0};
  for (std::size_t from = open->end;;) {
    const std::size_t lt = findByte(element, from, '<');
    if (element.size() - lt < 2) return std::nullopt;
    if (element[lt + 1] == '/') {
      const std::optional<std::size_t> size = endTagSize(element.substr(lt), "key");
      if (!size) return std::nullopt;
      key.end = lt + *size;
      return key.end;
    }
    const std::optional<Tag> child = tagAt(element, lt);
    if (!child || child->kind != Tag::Kind::kStart) return std::nullopt;
    const std::size_t endTag = findByte(element, child->end, '<');
    const std::optional<std::size_t> size = endTagSize(element.substr(endTag), child->name);
    if (!size ||
        !takeKeyChild(key, child->name,
                      Child{contentBetween(text, child->end, endTag), child->attributes})) {
      return std::nullopt;
    }
    from = endTag + *size;
  }
}

// -written: a key for staff 1 and one for staff 2 of a two-staff part,
// side by side, which the way back makes alike (as -concert wrote them for a
// part transposed on one staff only), become one key for every staff again.
// Where the two ones end; nothing where they stay apart.
std::optional<std::size_t> mergeKeysOfStaves(std::string_view text, std::string_view element,
                                             const KeyParts& first, PartContext& keys,
                                             EditList& edits) {
  if (keys.change() != PitchChange::kToWritten || first.staff != 1 || keys.staves() != 2 ||
      !first.fifths || first.cancel || !first.pairs.empty()) {
    return std::nullopt;
  }
  std::size_t next = first.end;
  while (next < element.size() && isXmlSpace(element[next])) ++next;
  if (!element.substr(next).starts_with("<key")) return std::nullopt;
  KeyParts second;
  if (!readKeyQuickly(text, element, next, second) || second.staff != 2 || !second.fifths ||
      second.cancel || !second.pairs.empty()) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> upper = parseWholeNumber(first.fifths->content.text);
  const std::optional<std::int64_t> lower = parseWholeNumber(second.fifths->content.text);
  if (!upper || !lower) return std::nullopt;
  // The two alike but for their number and fifths.
  const auto bare = [&](const KeyParts& key) {
    std::string one(text.substr(key.start, key.end - key.start));
    one.erase(key.fifths->content.at - key.start, key.fifths->content.text.size());
    one.erase(4, std::string_view(" number=\"1\"").size());
    return one;
  };
  if (!text.substr(first.start + 4).starts_with(" number=\"1\"") ||
      !text.substr(second.start + 4).starts_with(" number=\"2\"") || bare(first) != bare(second)) {
    return std::nullopt;
  }
  if (keys.onKey(*upper, 1).fifths != *lower || keys.onKey(*lower, 2).fifths != *lower) {
    return std::nullopt;
  }
  keys.onKey(*lower, 0);
  std::string shared(text.substr(second.start, second.end - second.start));
  shared.erase(4, std::string_view(" number=\"2\"").size());
  edits.add(first.start, second.end - first.start, shared);
  return second.end;
}

// The number a <staves> of the <attributes> element[start, …) gives, read
// ahead of the keys before it; nothing without one.
std::optional<int> stavesIn(std::string_view element, std::size_t start) {
  constexpr std::string_view kStaves = "<staves>";
  const std::size_t at = element.find(kStaves, start);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + kStaves.size();
  const std::size_t close = std::min(element.find('<', from), element.size());
  const std::optional<std::int64_t> staves = parseWholeNumber(element.substr(from, close - from));
  if (!staves || *staves < 1 || *staves > 99) return std::nullopt;
  return static_cast<int>(*staves);
}

// Where the next element that matters (a key, the staves, staff details)
// starts in text[from, end); npos when none does.
std::size_t nextOfInterest(std::string_view text, std::size_t from, std::size_t end) {
  static const TagSet kKeysAndStaves("ks");
  for (std::size_t at = findTagStartingWith(text, from, kKeysAndStaves); at < end;
       at = findTagStartingWith(text, at + 1, kKeysAndStaves)) {
    const std::string_view rest = text.substr(at + 1, end - at - 1);
    if ((startsWithShort(rest, "key") && rest.size() > 3 && isNameEnd(rest[3])) ||
        startsWithShort(rest, "staves") || startsWithShort(rest, "staff-details")) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<ReadFailure> rewriteAttributes(const HeldElement& held, PartState& state,
                                             EditList& edits) {
  const std::string_view text = held.text;
  const std::size_t start = held.start, end = held.end;
  PartContext& keys = state.keys;
  const std::string_view element = text.substr(0, end);
  // Turned to concert pitch or back, a part's staves are known before its
  // key (which stands before <staves>): a key may be one for each staff.
  if (keys.change() != PitchChange::kNone) {
    if (const std::optional<int> staves = stavesIn(element, start)) keys.setStaves(*staves);
  }
  AttributesReader reader(text, keys, edits);
  static const TagSet kMarkup("!?");
  const std::size_t markup = findTagStartingWith(element, start, kMarkup);
  if (markup != std::string_view::npos && markup + 1 < element.size()) {
    // Markup may hide tags: every tag is walked.
    TagWalker walker(element, start);
    while (const std::optional<Tag> tag = walker.next()) {
      if (auto failure = reader.read(*tag)) return failure;
    }
    return std::nullopt;
  }
  // Most attributes change a clef, a time or the divisions: only the
  // elements that matter are read.
  for (std::size_t at = nextOfInterest(element, start + 1, end); at != std::string_view::npos;) {
    // A key as nearly every one is written: read child by child.
    if (element[at + 1] == 'k') {
      KeyParts key;
      if (const std::optional<std::size_t> keyEnd = readKeyQuickly(text, element, at, key)) {
        if (const std::optional<std::size_t> merged =
                mergeKeysOfStaves(text, element, key, keys, edits)) {
          at = nextOfInterest(element, *merged, end);
          continue;
        }
        if (auto failure = rewriteKey(text, key, keys, edits)) return failure;
        at = nextOfInterest(element, *keyEnd, end);
        continue;
      }
    }
    TagWalker walker(element, at);
    const int depth = reader.depth();
    while (const std::optional<Tag> tag = walker.next()) {
      if (auto failure = reader.read(*tag)) return failure;
      if (reader.depth() <= depth) break;
    }
    // On past a tag that could not be read, too.
    at = nextOfInterest(element, std::max(walker.position(), at + 1), end);
  }
  return std::nullopt;
}

void takeInKey(std::string_view key, PartContext& keys) {
  KeyParts parts;
  if (!readKeyQuickly(key, key, 0, parts)) return;
  EditList unused;
  rewriteKey(key, parts, keys, unused);
}

}  // namespace notavo
