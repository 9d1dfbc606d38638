/*
 * Builds a random MusicXML score from a seed and returns it as encoded bytes. The score is first a
 * tree of Node values, which Writer turns into UTF-8 text in the chosen layout; line ends are
 * converted next, and the encoding comes last because the earlier steps work on UTF-8. One random
 * engine runs through the whole build, so the order and number of draws decide the result: adding,
 * removing or moving a draw changes what a given seed yields.
 */
#include "score_generator.h"

#include <random>
#include <utility>
#include <vector>

namespace notavo::testing {

namespace {

struct Node {
  std::string name;
  std::string attributes;  // as written, with a leading space
  // Written without escaping, so it must already be valid XML text. An element that has children
  // ignores it; for a comment node it is the comment's body.
  std::string text;
  std::vector<Node> children;
  bool comment = false;
};

Node leaf(std::string name, std::string text) {
  return Node{std::move(name), "", std::move(text), {}};
}

// Appends everything to one string, so what the caller puts into text() before write() ends up
// ahead of the root element.
class Writer {
 public:
  explicit Writer(Layout layout) : layout_(layout) {}

  // Each depth indents by two spaces. inline_ is handed down to all descendants, so once it is set
  // the whole subtree stays on one line.
  void write(const Node& node, int depth, bool inline_) {
    const bool pretty = layout_ != Layout::kMinified && !inline_;
    const std::string indent = pretty ? std::string(static_cast<std::size_t>(depth) * 2, ' ') : "";
    if (node.comment) {
      out_ += indent + "<!--" + node.text + "-->" + (pretty ? "\n" : "");
      return;
    }
    // With neither children nor text the element closes itself, which is how leaf("rest", "")
    // becomes an empty rest tag.
    if (node.children.empty() && node.text.empty()) {
      out_ += indent + "<" + node.name + node.attributes + "/>" + (pretty ? "\n" : "");
      return;
    }
    if (node.children.empty()) {
      out_ += indent + "<" + node.name + node.attributes + ">" + node.text + "</" + node.name +
              ">" + (pretty ? "\n" : "");
      return;
    }
    // In the compact layout a note keeps its own indent and final newline, because pretty is still
    // true for it, while its children get neither.
    const bool childrenInline =
        inline_ || (layout_ == Layout::kCompactNotes && node.name == "note");
    out_ +=
        indent + "<" + node.name + node.attributes + ">" + (pretty && !childrenInline ? "\n" : "");
    for (const Node& child : node.children) write(child, depth + 1, childrenInline);
    out_ +=
        (pretty && !childrenInline ? indent : "") + "</" + node.name + ">" + (pretty ? "\n" : "");
  }
  std::string& text() { return out_; }

 private:
  Layout layout_;
  std::string out_;
};

Node makeNote(std::mt19937& random, bool microtones, bool chord) {
  static const char* const kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
  // Three of the eight entries are empty and leave the alter element out, whereas "0" writes an
  // explicit zero.
  static const char* const kAlters[] = {"", "", "", "1", "-1", "2", "-2", "0"};
  static const char* const kMicro[] = {"0.5", "-1.5", "-0.5", "1.25"};
  Node pitch{"pitch", "", "", {}};
  pitch.children.push_back(leaf("step", kSteps[random() % 7]));
  std::string alter = kAlters[random() % 8];
  // The extra draw happens only with microtones on, so setting that flag shifts the later draws
  // for the same seed. A hit replaces the alter chosen above, even an empty one.
  if (microtones && random() % 4 == 0) alter = kMicro[random() % 4];
  if (!alter.empty()) pitch.children.push_back(leaf("alter", alter));
  // Octaves run from 2 to 6.
  pitch.children.push_back(leaf("octave", std::to_string(2 + random() % 5)));
  Node note{"note", random() % 2 ? " default-x=\"12.5\"" : "", "", {}};
  if (chord) note.children.push_back(leaf("chord", ""));
  note.children.push_back(std::move(pitch));
  note.children.push_back(leaf("duration", "2"));
  note.children.push_back(leaf("type", "quarter"));
  if (random() % 5 == 0) {
    Node lyric{"lyric", " number=\"1\"", "", {}};
    // Holds UTF-8 sequences of two, three and four bytes, which takes encode() through its
    // multi-byte cases, the surrogate pair included.
    lyric.children.push_back(leaf("text",
                                  "Fr\xC3\xBC"
                                  "h \xE2\x99\xAA \xF0\x9D\x84\x9E"));
    note.children.push_back(std::move(lyric));
  }
  return note;
}

std::string encode(const std::string& utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) return utf8;
  if (encoding == Encoding::kUtf8WithMark) return "\xEF\xBB\xBF" + utf8;
  // Both UTF-8 encodings have returned by now, so whatever is not little-endian here is
  // big-endian, with or without a mark.
  const bool big = encoding != Encoding::kUtf16LittleEndian;
  std::string out = encoding == Encoding::kUtf16BigEndianWithoutMark ? ""
                    : big                                            ? "\xFE\xFF"
                                                                     : "\xFF\xFE";
  auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big ? std::string{high, low} : std::string{low, high};
  };
  // The lead byte alone decides how many bytes are read, so the text must be well-formed UTF-8.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1   ? lead
                 : length == 2 ? (lead & 0x1F)
                 : length == 3 ? (lead & 0x0F)
                               : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      // Code points past 16 bits become a surrogate pair: 0x1D11E less 0x10000 is 0xD11E, whose
      // upper ten bits give 0xD834 and lower ten 0xDD1E.
      c -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (c >> 10)));
      put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::string generateScore(const ScoreShape& shape) {
  std::mt19937 random(shape.seed);
  Node part{"part", " id=\"P1\"", "", {}};
  // Three to eight measures, so measure 2 always exists for keysAfterBackups to act on.
  const int measures = 3 + static_cast<int>(random() % 6);
  for (int m = 1; m <= measures; ++m) {
    Node measure{"measure",
                 " number=\"" + std::to_string(m) + "\" width=\"" +
                     std::to_string(100 + random() % 200) + "\"",
                 "",
                 {}};
    if (m == 1) {
      Node attributes{"attributes", "", "", {}};
      Node keySignature{"key", "", "", {}};
      keySignature.children.push_back(leaf("fifths", "-3"));
      attributes.children.push_back(std::move(keySignature));
      measure.children.push_back(std::move(attributes));
      Node harmony{"harmony", "", "", {}};
      Node root{"root", "", "", {}};
      root.children.push_back(leaf("root-step", "E"));
      root.children.push_back(leaf("root-alter", "-1"));
      harmony.children.push_back(std::move(root));
      harmony.children.push_back(leaf("kind", "major"));
      // Its diagram: an open string and a fretted one.
      Node frame{"frame", "", "", {}};
      frame.children.push_back(leaf("frame-strings", "6"));
      frame.children.push_back(leaf("frame-frets", "4"));
      frame.children.push_back(leaf("first-fret", "1"));
      for (const auto& [string, fret] : {std::pair{"6", "0"}, std::pair{"5", "1"}}) {
        Node note{"frame-note", "", "", {}};
        note.children.push_back(leaf("string", string));
        note.children.push_back(leaf("fret", fret));
        frame.children.push_back(std::move(note));
      }
      harmony.children.push_back(std::move(frame));
      measure.children.push_back(std::move(harmony));
      // The last field makes this a comment node, so the name and attributes are ignored and the
      // tag inside is no element to an XML parser.
      measure.children.push_back(Node{"", "", " a comment with <pitch> in it ", {}, true});
    }
    const int notes = 1 + static_cast<int>(random() % 6);
    int time = 0;
    for (int n = 0; n < notes; ++n) {
      const unsigned kind = random() % 8;
      // A chord note sounds with the one before it and adds no time. Kinds 5, 2, 0 give 2, 2, 4.
      // The first note of a measure has nothing to join, so kind 2 counts as an ordinary note
      // there, matching the chord argument below.
      if (kind != 2 || n == 0) time += 2;
      if (kind == 0) {
        Node rest{"note", "", "", {}};
        rest.children.push_back(leaf("rest", ""));
        rest.children.push_back(leaf("duration", "2"));
        measure.children.push_back(std::move(rest));
      } else if (kind == 1) {
        Node unpitched{"unpitched", "", "", {}};
        unpitched.children.push_back(leaf("display-step", "E"));
        unpitched.children.push_back(leaf("display-octave", "4"));
        Node note{"note", "", "", {}};
        note.children.push_back(std::move(unpitched));
        note.children.push_back(leaf("duration", "2"));
        measure.children.push_back(std::move(note));
      } else {
        measure.children.push_back(makeNote(random, shape.microtones, kind == 2 && n > 0));
      }
    }
    if (shape.keysAfterBackups && m % 2 == 0) {
      Node backup{"backup", "", "", {}};
      // Going back by the full time counted above lands on the measure's start; a wrong count
      // would put the second voice elsewhere.
      backup.children.push_back(leaf("duration", std::to_string(time)));
      measure.children.push_back(std::move(backup));
      Node attributes{"attributes", "", "", {}};
      Node keySignature{"key", "", "", {}};
      // The key alternates between backups: 4 in measures 2 and 6, -5 in measures 4 and 8.
      keySignature.children.push_back(leaf("fifths", std::to_string(m % 4 == 2 ? 4 : -5)));
      attributes.children.push_back(std::move(keySignature));
      measure.children.push_back(std::move(attributes));
      measure.children.push_back(makeNote(random, shape.microtones, false));
    }
    part.children.push_back(std::move(measure));
  }
  Node score{"score-partwise", " version=\"3.1\"", "", {}};
  Node title{"work", "", "", {}};
  // The ampersand is escaped by hand because Writer copies text as it stands.
  title.children.push_back(leaf("work-title", "Generated &amp; \xE6\xAD\x8C"));
  score.children.push_back(std::move(title));
  // A part list, for the score to be valid MusicXML.
  Node scorePart{"score-part", " id=\"P1\"", "", {}};
  scorePart.children.push_back(leaf("part-name", "Generated"));
  Node partList{"part-list", "", "", {}};
  partList.children.push_back(std::move(scorePart));
  score.children.push_back(std::move(partList));
  score.children.push_back(std::move(part));

  Writer writer(shape.layout);
  // Assigned before write(), which only appends. The newline after the declaration is there in the
  // minified layout too.
  writer.text() =
      "<?xml version=\"1.0\" encoding=\"" +
      std::string(shape.encoding == Encoding::kUtf8 || shape.encoding == Encoding::kUtf8WithMark
                      ? "UTF-8"
                      : "UTF-16") +
      "\"?>\n";
  writer.write(score, 0, false);
  std::string text = writer.text();
  // Done before encoding, while a newline is still a single byte; in UTF-16 the carriage return
  // must become a two-byte unit of its own.
  if (shape.crlf) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    text = crlf;
  }
  return encode(text, shape.encoding);
}

}  // namespace notavo::testing
