/*
 * Judges a transposed score against its input in two passes and lists the corpus files to run on.
 * The first pass walks both XML trees in step, comparing pitches by their sounding height and
 * other nodes literally; the second compares the bytes left once the pitch elements are cut out,
 * which catches changes in whitespace and spelling that parsing hides. A single Verdict is passed
 * through the checks, and the first failure ends the judgement, so its note count and range are
 * complete only when the tree walk succeeds.
 */
#include "score_oracle.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

namespace notavo::testing {

namespace {

// Indexed by letter minus 'A' and counted from C, so the values drop to 0 at the third entry.
constexpr int kLetterSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A … G

// Picks one to four bytes by the size of the code point; 0x1D11E becomes F0 9D 84 9E.
void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The bytes with every pitch element, and the blanks before it on its line,
// replaced by one marker.
std::string withoutPitchElements(const std::string& text) {
  std::string out;
  std::size_t cursor = 0;
  for (;;) {
    std::size_t start = text.find("<pitch", cursor);
    // Longer names may begin the same way, so a match counts only when a closing bracket or
    // whitespace follows its six characters.
    while (start != std::string::npos && start + 6 < text.size() && text[start + 6] != '>' &&
           !std::isspace(static_cast<unsigned char>(text[start + 6]))) {
      start = text.find("<pitch", start + 1);
    }
    if (start == std::string::npos) break;
    const std::size_t end = text.find("</pitch>", start);
    if (end == std::string::npos) break;
    std::size_t blank = start;
    while (blank > cursor && (text[blank - 1] == ' ' || text[blank - 1] == '\t')) --blank;
    out.append(text, cursor, blank - cursor);
    // The marker keeps each pitch's place, so one that is moved or lost still shows up as a
    // difference.
    out.push_back('\x01');
    // Skips the eight characters of the closing tag.
    cursor = end + 8;
  }
  out.append(text, cursor);
  return out;
}

// Height in semitones: step E, alter -1, octave 4 gives 4 - 1 + 48 = 51. A missing alter counts as
// 0. On failure the returned 0 means nothing, so callers must look at why.
double pitchOf(const pugi::xml_node& pitch, std::string& why) {
  const std::string step = pitch.child("step").text().as_string();
  const pugi::xml_node octave = pitch.child("octave");
  if (step.size() != 1 || step[0] < 'A' || step[0] > 'G' || !octave) {
    why = "a pitch without a step letter or an octave";
    return 0;
  }
  return kLetterSemitone[step[0] - 'A'] + pitch.child("alter").text().as_double(0) +
         12.0 * octave.text().as_int();
}

class Comparer {
 public:
  Comparer(int key, Verdict& verdict) : key_(key), verdict_(verdict) {}

  bool same(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    // pugixml returns C strings; the string_view makes these comparisons of content rather than of
    // pointers.
    if (in.type() != out.type() || std::string_view(in.name()) != out.name() ||
        std::string_view(in.value()) != out.value()) {
      return differ(where + "/" + in.name() + ": node differs");
    }
    // A pitch may be respelled, say from F sharp to G flat, so it is judged by height instead of
    // by its children.
    if (in.type() == pugi::node_element && std::string_view(in.name()) == "pitch") {
      return samePitch(in, out, where);
    }
    pugi::xml_attribute a = in.first_attribute(), b = out.first_attribute();
    for (; a && b; a = a.next_attribute(), b = b.next_attribute()) {
      if (std::string_view(a.name()) != b.name() || std::string_view(a.value()) != b.value()) {
        return differ(where + "/" + in.name() + ": attribute " + a.name() + " differs");
      }
    }
    // The loop stops at the shorter list, so a handle still set here means one side has more
    // attributes. The children below are checked the same way.
    if (a || b) return differ(where + "/" + in.name() + ": attributes differ");
    pugi::xml_node x = in.first_child(), y = out.first_child();
    for (; x && y; x = x.next_sibling(), y = y.next_sibling()) {
      if (!same(x, y, where + "/" + in.name())) return false;
    }
    if (x || y) return differ(where + "/" + in.name() + ": children differ");
    return true;
  }

 private:
  bool samePitch(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    std::string why;
    const double before = pitchOf(in, why);
    const double after = pitchOf(out, why);
    // Both calls share why, so this catches a bad pitch on either side. It also guarantees a
    // letter from A to G for the table index below.
    if (!why.empty()) return differ(where + ": " + why);
    // The cast drops the fraction towards zero: step G, alter -1.5, octave 3 counts as 7 - 1 + 36
    // = 42, though its height is 41.5.
    const int counted = kLetterSemitone[in.child("step").text().as_string()[0] - 'A'] +
                        static_cast<int>(in.child("alter").text().as_double(0)) +
                        12 * in.child("octave").text().as_int();
    verdict_.lowest = std::min(verdict_.lowest, counted);
    verdict_.highest = std::max(verdict_.highest, counted);
    ++verdict_.notes;
    // The tolerance absorbs floating-point rounding from fractional alters.
    if (std::fabs(after - before - key_) > 1e-9) {
      std::ostringstream s;
      s << where << ": note " << verdict_.notes << " moved from " << before << " to " << after;
      return differ(s.str());
    }
    for (const pugi::xml_node& child : out.children()) {
      const std::string_view name = child.name();
      if (child.type() == pugi::node_element && name != "step" && name != "alter" &&
          name != "octave") {
        return differ(where + ": pitch gained <" + std::string(name) + ">");
      }
    }
    return true;
  }
  // Returns false so that callers can record the reason and fail in one statement.
  bool differ(std::string why) {
    verdict_.ok = false;
    verdict_.why = std::move(why);
    return false;
  }

  int key_;
  Verdict& verdict_;
};

}  // namespace

std::string toUtf8(const std::string& bytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded zero bytes, which would end a plain C string. These patterns
  // recognise UTF-16 without a mark by its opening "<?".
  const bool little = bytes.starts_with("\xFF\xFE") || bytes.starts_with("<\0?\0"sv);
  const bool big = bytes.starts_with("\xFE\xFF") || bytes.starts_with("\0<\0?"sv);
  if (!little && !big) return bytes;
  const bool mark = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  std::string out;
  char32_t pending = 0;
  // Skips the two mark bytes only if they are there; otherwise the first character would be lost.
  for (std::size_t i = mark ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]),
               b = static_cast<unsigned char>(bytes[i + 1]);
    const char32_t unit = big ? (a << 8 | b) : (b << 8 | a);
    if (unit >= 0xD800 && unit < 0xDC00) {
      // A high surrogate is held until its low half arrives: 0xD834 and 0xDD1E combine to 0x10000
      // + 0xD000 + 0x11E = 0x1D11E.
      pending = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000 && pending) {
      appendUtf8(0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00), out);
      pending = 0;
    } else {
      appendUtf8(unit, out);
    }
  }
  return out;
}

bool parseBoth(const std::string& input, const std::string& output, pugi::xml_document& in,
               pugi::xml_document& out, Verdict& verdict) {
  // By default pugixml drops comments, processing instructions, the declaration and the doctype,
  // and the tree comparison could not see changes to them.
  const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_declaration | pugi::parse_doctype;
  if (!in.load_buffer(input.data(), input.size(), options)) {
    verdict.ok = false;
    verdict.why = "the input is not well-formed";
    return false;
  }
  const pugi::xml_parse_result parsed = out.load_buffer(output.data(), output.size(), options);
  if (!parsed) {
    verdict.ok = false;
    verdict.why = std::string("the output is not well-formed: ") + parsed.description();
    return false;
  }
  return true;
}

Verdict judgeTransposition(const std::string& input, const std::string& output, int key) {
  Verdict verdict;
  // Has to be checked on the raw bytes, since toUtf8() drops a UTF-16 mark and a swap of byte
  // order would go unnoticed later.
  if (input.substr(0, 2) != output.substr(0, 2) &&
      (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF"))) {
    verdict.ok = false;
    verdict.why = "the byte order mark changed";
    return verdict;
  }
  pugi::xml_document in, out;
  if (!parseBoth(input, output, in, out, verdict)) return verdict;
  Comparer comparer(key, verdict);
  if (!comparer.same(in, out, "")) return verdict;
  // Converting first lets the search for pitch tags work on UTF-16 scores as well.
  if (withoutPitchElements(toUtf8(input)) != withoutPitchElements(toUtf8(output))) {
    verdict.ok = false;
    verdict.why = "bytes outside pitch elements changed";
  }
  return verdict;
}

std::vector<std::filesystem::path> corpusScores() {
  std::filesystem::path corpus = NOTAVO_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) corpus = "/work/shared/corpus";
  std::vector<std::filesystem::path> scores;
  if (!std::filesystem::is_directory(corpus)) return scores;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() == ".musicxml") scores.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes it repeatable.
  std::sort(scores.begin(), scores.end());
  return scores;
}

}  // namespace notavo::testing
