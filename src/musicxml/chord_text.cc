/*
 * Rewrites the printed name of a chord's root or bass for a new step while keeping the way it was
 * written. The name is read first as English, then as German, and a reading counts only where it
 * gives the step the score itself holds, so that step settles what a name such as "B" means. The
 * readers also report how many bytes the name took; the writers spell the new step, and whatever
 * followed the name is put behind it unchanged. An English object carries the style of the signs
 * from reader to writer.
 */
#include "musicxml/chord_text.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace notavo {

namespace {

// The position in this string is the step's letter number, from 0 for C to 6 for B, for reading
// and writing alike.
constexpr std::string_view kEnglishLetters = "CDEFGAB";

// ASCII only and independent of the locale, so the bytes of a sign's glyph pass through unchanged.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char raised(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// `word` must be in lower case, as only `text` is lowered. Anything may follow the word.
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowered(text[i]) != word[i]) return false;
  }
  return true;
}

// How the signs of an English name are written.
enum class Signs { kAscii, kUnicode, kHexReference, kDecimalReference, kWords };

struct English {
  // Also the style of a name without any sign: "D" moved to E flat becomes "Eb".
  Signs signs = Signs::kAscii;
  bool doubleX = false;      // a double sharp written 'x' (or its glyph)
  bool doubleGlyph = false;  // a double sign written as one Unicode glyph
  char separator = '-';      // before a word
  bool capitalWord = false;  // "B-Flat"
  bool upperHex = true;      // "&#x266D;"
};

// A Unicode sign at the start of `text`, written as itself or as a character
// reference: its semitones and how many bytes it takes.
struct Sign {
  int semitones;
  std::size_t size;
};
// Gives the semitones only; the size stays 0, since the callers advance by the length of the glyph
// or reference they matched.
std::optional<Sign> signOf(char32_t code) {
  switch (code) {
    case U'\u266F':
      return Sign{1, 0};
    case U'\u266D':
      return Sign{-1, 0};
    case U'\U0001D12A':
      return Sign{2, 0};
    case U'\U0001D12B':
      return Sign{-2, 0};
    default:
      return std::nullopt;
  }
}
// Each glyph's bytes beside its code: reading matches the bytes, writing looks them up by the
// code.
constexpr std::array<std::pair<std::string_view, char32_t>, 4> kUnicodeSigns{{
    {"\u266F", U'\u266F'},
    {"\u266D", U'\u266D'},
    {"\U0001D12A", U'\U0001D12A'},
    {"\U0001D12B", U'\U0001D12B'},
}};

// A character reference at the start of `text`: its code and size.
std::optional<std::pair<char32_t, std::size_t>> referenceAt(std::string_view text, bool& hex,
                                                            bool& upper) {
  // In "&#x266D;" the digits start at 3 and the semicolon is at 7, so the size is 8; the same sign
  // as "&#9837;" takes 7 bytes.
  if (!text.starts_with("&#")) return std::nullopt;
  hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
  const std::size_t digits = hex ? 3 : 2;
  const std::size_t semicolon = text.find(';', digits);
  if (semicolon == std::string_view::npos || semicolon == digits) return std::nullopt;
  std::uint32_t code = 0;
  const char* const first = text.data() + digits;
  const char* const last = text.data() + semicolon;
  const auto [end, error] = std::from_chars(first, last, code, hex ? 16 : 10);
  // The digits must reach right up to the semicolon and fit 32 bits, or this is no reference.
  if (error != std::errc() || end != last) return std::nullopt;
  // True unless a digit from a to f is in lower case, so a code without such letters counts as
  // upper case.
  upper = true;
  for (const char* c = first; c != last; ++c) upper = upper && !(*c >= 'a' && *c <= 'f');
  return std::make_pair(static_cast<char32_t>(code), semicolon + 1);
}

// Reads an English name at the start of `text`: the step and the bytes it
// takes, and how it is written.
std::optional<ChordStep> readEnglish(std::string_view text, std::size_t& size, English& style) {
  if (text.empty()) return std::nullopt;
  const std::size_t letter = kEnglishLetters.find(raised(text[0]));
  if (letter == std::string_view::npos) return std::nullopt;
  ChordStep step{static_cast<int>(letter), 0};
  std::size_t at = 1;
  bool anySign = false;
  // The first sign decides the style where a name mixes several.
  const auto signed_ = [&](Signs signs) {
    if (!anySign) style.signs = signs;
    anySign = true;
  };
  // Words first: "B-flat", "F sharp", "E double flat".
  if (at < text.size() && (text[at] == '-' || text[at] == ' ')) {
    const std::string_view rest = text.substr(at + 1);
    for (const auto& [word, semitones] :
         std::array<std::pair<std::string_view, int>, 6>{{{"double-sharp", 2},
                                                          {"double sharp", 2},
                                                          {"double-flat", -2},
                                                          {"double flat", -2},
                                                          {"sharp", 1},
                                                          {"flat", -1}}}) {
      // A word ends the name. For "B-flat" the size is 1 + 1 + 4 = 6. Where no word matches, as in
      // "C-7", the loop below stops at the '-' and leaves "-7" as the tail.
      if (startsWithWord(rest, word)) {
        style.signs = Signs::kWords;
        style.separator = text[at];
        style.capitalWord = rest[0] >= 'A' && rest[0] <= 'Z';
        step.alter = semitones;
        size = at + 1 + word.size();
        return step;
      }
    }
  }
  // Adds up signs until something else comes: "Bbb" gives -2 and size 3, while "C#m7" gives 1 and
  // size 2, leaving "m7".
  for (;;) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with('#') || rest.starts_with('b') || rest.starts_with('x')) {
      if (rest[0] == 'x') style.doubleX = true;
      step.alter += rest[0] == '#' ? 1 : rest[0] == 'b' ? -1 : 2;
      signed_(Signs::kAscii);
      at += 1;
      continue;
    }
    bool matched = false;
    for (const auto& [glyph, code] : kUnicodeSigns) {
      if (rest.starts_with(glyph)) {
        // Every code in the table is one signOf knows, so there is a value to dereference.
        const Sign sign = *signOf(code);
        style.doubleGlyph = style.doubleGlyph || sign.semitones == 2 || sign.semitones == -2;
        style.doubleX = style.doubleX || sign.semitones == 2;
        step.alter += sign.semitones;
        signed_(Signs::kUnicode);
        at += glyph.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    bool hex = false, upper = true;
    if (const auto reference = referenceAt(rest, hex, upper)) {
      // A reference to any other character is not part of the name and stays in the tail.
      if (const auto sign = signOf(reference->first)) {
        style.doubleGlyph = style.doubleGlyph || sign->semitones == 2 || sign->semitones == -2;
        step.alter += sign->semitones;
        // Has to come before signed_, which sets anySign; otherwise the case of the first
        // reference would never be kept.
        if (!anySign) style.upperHex = upper;
        signed_(hex ? Signs::kHexReference : Signs::kDecimalReference);
        at += reference->second;
        continue;
      }
    }
    break;
  }
  size = at;
  return step;
}

// Reads a German name at the start of `text`: C D E F G A H, B for B flat,
// "-is" and "-es" endings ("As", "Es" without their e).
std::optional<ChordStep> readGerman(std::string_view text, std::size_t& size) {
  if (text.empty()) return std::nullopt;
  const char letter = raised(text[0]);
  ChordStep step;
  if (letter == 'H') {
    step = ChordStep{6, 0};
  } else if (letter == 'B') {
    // B starts at -1, so its one ending, "es", brings it to -2.
    step = ChordStep{6, -1};
  } else if (const std::size_t at = std::string_view("CDEFGA").find(letter);
             at != std::string_view::npos) {
    step = ChordStep{static_cast<int>(at), 0};
  } else {
    return std::nullopt;
  }
  // The longest ending first; A and E take "s" for "es".
  using Endings = std::array<std::pair<std::string_view, int>, 4>;
  // Were "is" tried before "isis", "Fisis" would be read as F sharp with "is" left over; likewise
  // "s" before "ses" in "Ases".
  constexpr Endings kVowel{{{"isis", 2}, {"ses", -2}, {"is", 1}, {"s", -1}}};
  constexpr Endings kOther{{{"isis", 2}, {"eses", -2}, {"is", 1}, {"es", -1}}};
  // The empty entries only fill the array up to four and are skipped in the loop.
  constexpr Endings kB{{{"es", -1}, {"", 0}, {"", 0}, {"", 0}}};
  constexpr Endings kH{{{"isis", 2}, {"is", 1}, {"", 0}, {"", 0}}};
  const Endings& endings = letter == 'A' || letter == 'E' ? kVowel
                           : letter == 'B'                ? kB
                           : letter == 'H'                ? kH
                                                          : kOther;
  std::string_view rest = text.substr(1);
  for (const auto& [ending, semitones] : endings) {
    if (!ending.empty() && startsWithWord(rest, ending)) {
      step.alter += semitones;
      rest.remove_prefix(ending.size());
      break;
    }
  }
  size = text.size() - rest.size();
  return step;
}

std::string referenceOf(char32_t code, Signs signs, bool upper) {
  // A 32-bit code has at most ten decimal digits, so the conversion cannot run out of room.
  char digits[16];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(code),
                    signs == Signs::kHexReference ? 16 : 10);
  std::string reference = signs == Signs::kHexReference ? "&#x" : "&#";
  // std::to_chars writes hexadecimal letters in lower case, so they are raised here where the old
  // name had them so.
  for (const char* c = digits; c != result.ptr; ++c) reference += upper ? raised(*c) : *c;
  return reference + ";";
}

std::string writeEnglish(const ChordStep& step, bool lowerLetter, const English& style) {
  std::string name(1, lowerLetter ? lowered(kEnglishLetters[static_cast<std::size_t>(step.letter)])
                                  : kEnglishLetters[static_cast<std::size_t>(step.letter)]);
  const std::int64_t count = step.alter < 0 ? -step.alter : step.alter;
  const bool sharp = step.alter > 0;
  if (count == 0) return name;
  switch (style.signs) {
    case Signs::kWords: {
      // The separator read before the word also joins "double" to its sign, as in "E double flat"
      // or "E-double-flat".
      std::string word = count == 2 ? (style.separator == ' ' ? "double " : "double-") : "";
      word += sharp ? "sharp" : "flat";
      if (style.capitalWord) word[0] = raised(word[0]);
      return name + style.separator + word;
    }
    case Signs::kAscii:
      // Without an 'x' or its glyph in the old name, a double sharp is written "##".
      if (count == 2 && sharp && style.doubleX) return name + "x";
      return name + std::string(static_cast<std::size_t>(count), sharp ? '#' : 'b');
    default: {
      char32_t single = sharp ? U'\u266F' : U'\u266D';
      char32_t twice = sharp ? U'\U0001D12A' : U'\U0001D12B';
      std::vector<char32_t> codes;
      // One double glyph only where the old name had one; otherwise the single sign is repeated.
      if (count == 2 && style.doubleGlyph) {
        codes = {twice};
      } else {
        codes.assign(static_cast<std::size_t>(count), single);
      }
      for (const char32_t code : codes) {
        if (style.signs == Signs::kUnicode) {
          for (const auto& [glyph, known] : kUnicodeSigns) {
            if (known == code) name += glyph;
          }
        } else {
          name += referenceOf(code, style.signs, style.upperHex);
        }
      }
      return name;
    }
  }
}

std::string writeGerman(const ChordStep& step, bool lowerLetter) {
  std::string name;
  if (step.letter == 6) {
    // The letter H carries all of these but B flat, which has the name "B" to itself.
    name = step.alter == -1   ? "B"
           : step.alter == -2 ? "Heses"
           : step.alter == 1  ? "His"
           : step.alter == 2  ? "Hisis"
                              : "H";
  } else {
    const char letter = kEnglishLetters[static_cast<std::size_t>(step.letter)];
    const bool vowel = letter == 'A' || letter == 'E';
    name = std::string(1, letter);
    if (step.alter == 1) name += "is";
    if (step.alter == 2) name += "isis";
    // After a vowel the e is dropped: "As" and "Es", but "Des" and "Ges".
    if (step.alter == -1) name += vowel ? "s" : "es";
    if (step.alter == -2) name += vowel ? "ses" : "eses";
  }
  if (lowerLetter) name[0] = lowered(name[0]);
  return name;
}

// Compares spelling, not sound: C sharp and D flat differ.
bool sameStep(const ChordStep& a, const ChordStep& b) {
  return a.letter == b.letter && a.alter == b.alter;
}

}  // namespace

std::optional<std::string> renamedAsWritten(std::string_view written, const ChordStep& from,
                                            const ChordStep& to) {
  // The first character is read next, so an empty name has to leave here.
  if (written.empty()) return std::nullopt;
  const bool lowerLetter = written[0] >= 'a' && written[0] <= 'z';
  std::size_t size = 0;
  English style;
  // "B" on a B flat root is read here as B natural, does not agree, and goes on to the German
  // reading. English comes first so that "Asus4" on an A keeps its "sus4" instead of being read as
  // "As".
  if (const auto step = readEnglish(written, size, style); step && sameStep(*step, from)) {
    return writeEnglish(to, lowerLetter, style) + std::string(written.substr(size));
  }
  // Overwrites the size left by the English reading, so the tail is cut where the German name
  // ends.
  if (const auto step = readGerman(written, size); step && sameStep(*step, from)) {
    return writeGerman(to, lowerLetter) + std::string(written.substr(size));
  }
  return std::nullopt;
}

}  // namespace notavo
