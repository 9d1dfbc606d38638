/*
 * Finds attributes and element content as views into the caller's text, valid only while that text
 * lives, and builds a new string only where entities are resolved. attributeOf leaves entities in
 * the value as written, so a caller that needs the characters passes it on to
 * withEntitiesResolved. Malformed attributes end a search with nothing, while an unreadable
 * reference is kept as text.
 */
#include "stream/xml_text.h"

namespace notavo {

std::optional<AttributeValue> attributeOf(std::string_view attributes, std::string_view name) {
  std::size_t at = 0;
  while (at < attributes.size()) {
    while (at < attributes.size() && isXmlSpace(attributes[at])) ++at;
    const std::size_t nameStart = at;
    while (at < attributes.size() && attributes[at] != '=' && !isXmlSpace(attributes[at])) ++at;
    const std::string_view found = attributes.substr(nameStart, at - nameStart);
    while (at < attributes.size() && (isXmlSpace(attributes[at]) || attributes[at] == '=')) ++at;
    // A malformed attribute ends the search even when the wanted name stands behind it. Blanks
    // after the last attribute lead here too, with `at` at the end.
    if (at >= attributes.size() || (attributes[at] != '"' && attributes[at] != '\'')) {
      return std::nullopt;
    }
    const char quote = attributes[at];
    const std::size_t close = attributes.find(quote, at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (found == name) {
      return AttributeValue{attributes.substr(at + 1, close - at - 1), nameStart, close + 1};
    }
    at = close + 1;
  }
  return std::nullopt;
}

namespace {

// The character a reference "#…" or "#x…" names, appended in UTF-8; false
// for a reference that names none.
bool appendCharacterReference(std::string_view reference, std::string& to) {
  if (reference.size() < 2 || reference[0] != '#') return false;
  const bool hex = reference[1] == 'x';
  const std::string_view digits = reference.substr(hex ? 2 : 1);
  // Eight digits keep `code` within 32 bits: hexadecimal FFFFFFFF just fits. Leading zeros count
  // towards the eight.
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t code = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  // Nothing has been appended yet, so the caller can still keep the reference as text.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  const auto byte = [&](std::uint32_t value) { to.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // For 266D the three bytes are E2, 99 and AD: its top four bits, then six and six.
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
  return true;
}

}  // namespace

std::string withEntitiesResolved(std::string_view value) {
  std::string resolved;
  for (std::size_t k = 0; k < value.size(); ++k) {
    if (value[k] != '&') {
      resolved.push_back(value[k]);
      continue;
    }
    const std::size_t semicolon = value.find(';', k);
    const std::string_view entity = semicolon == std::string_view::npos
                                        ? std::string_view()
                                        : value.substr(k + 1, semicolon - k - 1);
    const char replacement = entity == "amp"    ? '&'
                             : entity == "lt"   ? '<'
                             : entity == "gt"   ? '>'
                             : entity == "quot" ? '"'
                             : entity == "apos" ? '\''
                                                : '\0';
    // Without a ';' the entity is empty and no reference either, so `k` never becomes npos. On
    // failure only the '&' is copied and the loop goes on right behind it, since the ';' found may
    // close a later entity.
    if (replacement == '\0') {
      if (appendCharacterReference(entity, resolved)) {
        k = semicolon;
      } else {
        resolved.push_back('&');
      }
      continue;
    }
    resolved.push_back(replacement);
    k = semicolon;
  }
  return resolved;
}

Content contentBetween(std::string_view text, std::size_t openEnd, std::size_t closeStart) {
  const std::string_view inside = text.substr(openEnd, closeStart - openEnd);
  const std::string_view content = trimmed(inside);
  // `content` points into `inside`, so the pointer difference is the white space trimmed in front;
  // content of nothing but white space is placed at `closeStart`.
  return Content{content, openEnd + static_cast<std::size_t>(content.data() - inside.data())};
}

}  // namespace notavo
