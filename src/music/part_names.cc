#include "music/part_names.h"

#include <cstdint>
#include <optional>

namespace notavo {

namespace {

// One character decoded from `text` at `at` (moved past it); nothing, with
// `at` moved a byte, where the bytes are not UTF-8.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  if (text.size() - at < length) {
    ++at;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // The shortest form only, and no surrogates.
  const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return value;
}

// Blanks and line breaks, of Latin and of East Asian text.
bool isBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000;
}

bool isEven(char32_t c) { return c % 2 == 0; }

// The simple case folding of the scripts part names are written in: Latin
// (with its accented letters), Greek, Cyrillic, Armenian and the fullwidth
// Latin of Japanese text. Other characters stay.
char32_t folded(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x137) return isEven(c) ? c + 1 : c;
  if (c >= 0x139 && c <= 0x148) return isEven(c) ? c : c + 1;
  if (c >= 0x14A && c <= 0x177) return isEven(c) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return isEven(c) ? c : c + 1;
  if (c == 0x17F) return 's';
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return isEven(c) ? c + 1 : c;
  if (c >= 0x531 && c <= 0x556) return c + 0x30;
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) {
    return isEven(c) ? c + 1 : c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

// `name` with its blanks made single spaces, each character given to
// `put` (nothing: a byte that is not UTF-8, given as `raw`).
template <typename Put>
void eachCharacter(std::string_view name, Put put) {
  bool blank = false;
  bool started = false;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t from = at;
    const std::optional<char32_t> c = decodeAt(name, at);
    if (c && isBlank(*c)) {
      blank = started;
      continue;
    }
    if (blank) put(std::optional<char32_t>(U' '), std::string_view(" "));
    blank = false;
    started = true;
    put(c, name.substr(from, at - from));
  }
}

}  // namespace

std::u32string foldedName(std::string_view name) {
  std::u32string out;
  out.reserve(name.size());
  eachCharacter(name, [&](std::optional<char32_t> c, std::string_view raw) {
    if (!c) {
      // A byte that is not UTF-8, beyond every character: it matches
      // only itself.
      out.push_back(0x110000 + static_cast<unsigned char>(raw.front()));
    } else if (*c == 0xDF || *c == 0x1E9E) {
      out.append(U"ss");  // ß folds to two letters
    } else {
      out.push_back(folded(*c));
    }
  });
  return out;
}

bool namesPart(std::string_view typed, std::string_view name) {
  return foldedName(typed) == foldedName(name);
}

std::string nameOnOneLine(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  eachCharacter(name, [&](std::optional<char32_t> c, std::string_view raw) {
    if (!c || *c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) {
      out.push_back('?');
    } else {
      out.append(raw);
    }
  });
  return out;
}

}  // namespace notavo
