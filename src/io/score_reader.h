// Reading a score in pieces, from a file or from an entry of a compressed
// score, with UTF-16 told by its byte order mark (or by an XML declaration in
// UTF-16 where there is none) and decoded as text_encoding.h describes.
#ifndef NOTAVO_IO_SCORE_READER_H_
#define NOTAVO_IO_SCORE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/text_encoding.h"

namespace notavo {

// Where the bytes of a score come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `count` bytes into `buffer`: the count read (0 at the end), or
  // nothing on failure, with the reason in `error`.
  virtual std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) = 0;
  // Back to the first byte; false when that cannot be.
  virtual bool rewind() = 0;
};

class ScoreReader {
 public:
  ScoreReader() = default;
  ScoreReader(const ScoreReader&) = delete;
  ScoreReader& operator=(const ScoreReader&) = delete;

  // Opens the score file and looks at its first bytes. The reason on failure.
  std::optional<std::string> open(const std::string& path);
  // The same for any source of bytes.
  std::optional<std::string> open(std::unique_ptr<ByteSource> source);

  // Lets the source go (a file is closed).
  void close() { source_.reset(); }

  enum class Result { kPiece, kEnd, kError };
  // The next piece of the score, cut wherever the buffer is full, which the
  // caller may change. It lives until the next call.
  Result next(std::span<char>& piece);
  // The same, read into `room` (at least twice a piece of 128 KiB); `filled`
  // tells how much of it. A score of bytes is read straight into it.
  Result readInto(std::span<char> room, std::size_t& filled);
  // The reason of a kError.
  const std::string& error() const { return error_; }

  TextEncoding encoding() const { return encoding_; }
  // True when a UTF-16 score starts with a byte order mark.
  bool byteOrderMark() const { return byteOrderMark_; }
  // True when the score starts as a zip archive (a compressed score) does.
  bool isZipArchive() const { return zipArchive_; }
  // True when it starts as a zip archive without entries does.
  bool isEmptyZipArchive() const { return emptyZipArchive_; }
  // The permission bits of a score file, where the system has them.
  std::optional<unsigned> permissions() const { return permissions_; }

  // True when the score can be read again from its start.
  bool canReadAgain() const { return canReadAgain_; }
  // Back to the start of the score; the reason when it cannot be.
  std::optional<std::string> restart();
  // Shows the score's pieces to `look` from the start until it has seen
  // enough (it returns true) or the score ends, then goes back to the start.
  // A score that cannot be read again keeps what was shown, at most
  // `keepAtMost` bytes (past that `tooFar` is the reason), and gives it
  // again. The reason on failure.
  std::optional<std::string> lookAhead(const std::function<bool(std::string_view piece)>& look,
                                       std::size_t keepAtMost, std::string_view tooFar);
  // The line (counted from 1) of the byte at `offset` of what next() gave,
  // found by reading the score again; nothing when it cannot be.
  std::optional<std::uint64_t> lineOf(std::uint64_t offset);

 private:
  std::optional<std::string> start();  // reads the first bytes and tells the encoding
  // Fills `into` from the source, up to its size or the end; the count
  // read, or nothing on error.
  std::optional<std::size_t> fill(std::span<char> into);

  std::unique_ptr<ByteSource> source_;
  bool canReadAgain_ = false;
  std::optional<unsigned> permissions_;
  TextEncoding encoding_ = TextEncoding::kBytes;
  bool byteOrderMark_ = false;
  bool zipArchive_ = false;
  bool emptyZipArchive_ = false;
  std::unique_ptr<char[]> buffer_;  // bytes as read
  std::size_t buffered_ = 0;        // bytes in buffer_ not handed out yet
  std::string decoded_;             // UTF-16 decoded
  bool decodedHandedOut_ = false;
  std::string carry_;  // an odd byte of UTF-16 waiting for its pair
  bool atEnd_ = false;
  std::string error_;
  std::string replay_;  // given again before the rest
  std::size_t replayed_ = 0;
};

}  // namespace notavo

#endif  // NOTAVO_IO_SCORE_READER_H_
