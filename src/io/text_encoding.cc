/*
 * Converts score text between UTF-16 and the internal byte stream, one 16-bit unit at a time.
 * Surrogates are not paired: each half goes through as a unit of its own, so even an unpaired one
 * comes back unchanged. Decoding keeps its state between calls in the caller's carry; encoding
 * keeps none, so its input must be cut where a character starts, which the slicing function sees
 * to.
 */
#include "io/text_encoding.h"

namespace notavo {

namespace {

// Units from 0x80 to 0x7FF take three bytes too, where standard UTF-8 uses two: 0x00E9 becomes E0
// 83 A9. The encoder accepts no two-byte form.
void appendUnit(char16_t unit, std::string& bytes) {
  if (unit < 0x80) {
    bytes.push_back(static_cast<char>(unit));
    return;
  }
  bytes.push_back(static_cast<char>(0xE0 | (unit >> 12)));
  bytes.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
  bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

char16_t unitAt(const char* pair, TextEncoding encoding) {
  const auto first = static_cast<unsigned char>(pair[0]);
  const auto second = static_cast<unsigned char>(pair[1]);
  return encoding == TextEncoding::kUtf16BigEndian ? static_cast<char16_t>((first << 8) | second)
                                                   : static_cast<char16_t>((second << 8) | first);
}

void appendUnitBytes(char16_t unit, TextEncoding encoding, std::string& out) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  if (encoding == TextEncoding::kUtf16BigEndian) {
    out.push_back(high);
    out.push_back(low);
  } else {
    out.push_back(low);
    out.push_back(high);
  }
}

}  // namespace

std::string_view byteOrderMarkOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16LittleEndian:
      return "\xFF\xFE";
    case TextEncoding::kUtf16BigEndian:
      return "\xFE\xFF";
    default:
      return {};
  }
}

void decodeUtf16(std::string_view bytes, TextEncoding encoding, std::string& carry,
                 std::string& out) {
  std::size_t i = 0;
  // An empty call leaves the waiting byte in place; otherwise it is the first half of the unit
  // that bytes[0] completes.
  if (!carry.empty() && !bytes.empty()) {
    carry.push_back(bytes[0]);
    appendUnit(unitAt(carry.data(), encoding), out);
    carry.clear();
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) appendUnit(unitAt(bytes.data() + i, encoding), out);
  if (i < bytes.size()) carry.assign(1, bytes[i]);
}

bool encodeUtf16(std::string_view bytes, TextEncoding encoding, std::string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      appendUnitBytes(lead, encoding, out);
      ++i;
      continue;
    }
    // A character cut off at the end fails here, before its missing bytes are read. Units already
    // appended stay in `out`.
    if ((lead & 0xF0) != 0xE0 || bytes.size() - i < 3) return false;
    const auto middle = static_cast<unsigned char>(bytes[i + 1]);
    const auto last = static_cast<unsigned char>(bytes[i + 2]);
    if ((middle & 0xC0) != 0x80 || (last & 0xC0) != 0x80) return false;
    appendUnitBytes(
        static_cast<char16_t>(((lead & 0x0F) << 12) | ((middle & 0x3F) << 6) | (last & 0x3F)),
        encoding, out);
    i += 3;
  }
  return true;
}

std::optional<std::string_view> encodedAs(TextEncoding encoding, std::string_view bytes,
                                          std::string& scratch) {
  if (encoding == TextEncoding::kBytes) return bytes;
  // The view returned for UTF-16 points into `scratch`, so it holds only until the next call with
  // it.
  scratch.clear();
  scratch.reserve(2 * bytes.size());  // two bytes a character at most
  if (!encodeUtf16(bytes, encoding, scratch)) return std::nullopt;
  return std::string_view(scratch);
}

std::size_t encodingSlice(std::string_view bytes) {
  constexpr std::size_t kSlice = std::size_t{128} << 10;
  // Past this point bytes[kSlice], the first byte left out, exists; while it continues a
  // character, the cut moves back to that character's lead.
  if (bytes.size() <= kSlice) return bytes.size();
  // A character is at most three bytes: the lead stands at most two back.
  std::size_t end = kSlice;
  while (end > kSlice - 2 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace notavo
