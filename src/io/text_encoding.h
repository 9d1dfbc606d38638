// Scores in UTF-16 are read as a stream of bytes in which every ASCII
// character is itself and every other code unit is three bytes of 0x80 or
// more (its UTF-8 form), so that the scanner sees tags as in any other score;
// the writer turns that back into the same UTF-16. Everything else is plain
// bytes.
#ifndef NOTAVO_IO_TEXT_ENCODING_H_
#define NOTAVO_IO_TEXT_ENCODING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

enum class TextEncoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

// The byte order mark of a UTF-16 encoding.
std::string_view byteOrderMarkOf(TextEncoding encoding);

// Turns UTF-16 bytes into the byte stream described above, appended to
// `out`. A byte left over (half a unit) waits in `carry` for the next call.
void decodeUtf16(std::string_view bytes, TextEncoding encoding, std::string& carry,
                 std::string& out);

// Turns the byte stream back into UTF-16, appended to `out`. False when the
// bytes are not such a stream.
bool encodeUtf16(std::string_view bytes, TextEncoding encoding, std::string& out);

// The byte stream as a score in `encoding` holds it: the bytes themselves, or
// turned back into UTF-16 in `scratch`; nothing when they are not such a
// stream.
std::optional<std::string_view> encodedAs(TextEncoding encoding, std::string_view bytes,
                                          std::string& scratch);

// How many of `bytes` to turn back into UTF-16 at once, so that the copy
// stays small: all of them up to 128 KiB, else as many as end where a
// character starts within that.
std::size_t encodingSlice(std::string_view bytes);

// Hands the byte stream to `put` as a score in `encoding` holds it: the
// bytes themselves at once, or turned back into UTF-16 in `scratch` a slice
// at a time. The first failure `put` returns, or `notWritable` where the
// bytes are not such a stream; nothing when all went.
template <typename Failure, typename Put>
std::optional<Failure> putEncoded(TextEncoding encoding, std::string_view bytes,
                                  std::string& scratch, const Failure& notWritable, Put put) {
  if (encoding == TextEncoding::kBytes) return put(bytes);
  while (!bytes.empty()) {
    const std::size_t slice = encodingSlice(bytes);
    const std::optional<std::string_view> encoded =
        encodedAs(encoding, bytes.substr(0, slice), scratch);
    if (!encoded) return notWritable;
    if (std::optional<Failure> failure = put(*encoded)) return failure;
    bytes.remove_prefix(slice);
  }
  return std::nullopt;
}

}  // namespace notavo

#endif  // NOTAVO_IO_TEXT_ENCODING_H_
