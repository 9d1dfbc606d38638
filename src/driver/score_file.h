// Reading a score in pieces and writing its transposed copy safely.
//
// Scores in UTF-16 (told by a byte order mark, or by an XML declaration in
// UTF-16 where there is none) are read as a stream of bytes in
// which every ASCII character is itself and every other code unit is three
// bytes of 0x80 or more; the writer turns that back into the same UTF-16.
// Everything else is read and written as plain bytes.
#ifndef NOTAVO_DRIVER_SCORE_FILE_H_
#define NOTAVO_DRIVER_SCORE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace notavo {

enum class TextEncoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

// A file that could not be made or written, and why.
struct FileFailure {
  std::string file;
  std::string reason;
};

class ScoreReader {
 public:
  ScoreReader() = default;
  ~ScoreReader();
  ScoreReader(const ScoreReader&) = delete;
  ScoreReader& operator=(const ScoreReader&) = delete;

  // Opens the score and looks at its first bytes for a byte order mark.
  // Returns the reason on failure.
  std::optional<std::string> open(const std::string& path);

  enum class Result { kPiece, kEnd, kError };
  // The next piece of the score, cut wherever the buffer is full (UTF-16
  // decoded as described above), which the caller may change. It lives until
  // the next call.
  Result next(std::span<char>& piece);
  // The reason of a kError.
  const std::string& error() const { return error_; }

  TextEncoding encoding() const { return encoding_; }
  // True when a UTF-16 score starts with a byte order mark.
  bool byteOrderMark() const { return byteOrderMark_; }

  // The permission bits of the score (rwx for user, group and others), where
  // the system has them.
  std::optional<unsigned> permissions() const { return permissions_; }

  // True when the score can be read again from its start (a regular file).
  bool canReadAgain() const { return regularFile_; }
  // The line (counted from 1) of the byte at `offset` of what next() gave,
  // found by reading the score again; nothing when it cannot be.
  std::optional<std::uint64_t> lineOf(std::uint64_t offset);

 private:
  std::optional<std::string> start();  // reads the first bytes and tells the encoding
  // Fills the buffer from the file; the count read, or nothing on error.
  std::optional<std::size_t> fill(std::size_t from);
  void decode(const char* bytes, std::size_t count);

  int fd_ = -1;
  bool regularFile_ = false;
  std::optional<unsigned> permissions_;
  TextEncoding encoding_ = TextEncoding::kBytes;
  bool byteOrderMark_ = false;
  std::unique_ptr<char[]> buffer_;  // bytes as read
  std::size_t buffered_ = 0;        // bytes in buffer_ not handed out yet
  std::string decoded_;             // UTF-16 decoded
  bool decodedHandedOut_ = false;
  std::string carry_;  // an odd byte of UTF-16 waiting for its pair
  bool atEnd_ = false;
  std::string error_;
};

// Writes the transposed score to a temporary file beside the output and puts
// it in place only when every byte has been written and flushed.
class ScoreWriter {
 public:
  ScoreWriter() = default;
  ~ScoreWriter();  // abandons an uncommitted file
  ScoreWriter(const ScoreWriter&) = delete;
  ScoreWriter& operator=(const ScoreWriter&) = delete;

  // Starts the temporary file, with a byte order mark when asked for one.
  // The file gets `permissions` (those of a new file when there are none),
  // less the bits the umask takes away, as cp gives them. A file that cannot
  // be made names its folder.
  std::optional<FileFailure> create(const std::string& path, TextEncoding encoding,
                                    bool byteOrderMark = false,
                                    std::optional<unsigned> permissions = std::nullopt);
  std::optional<std::string> write(std::string_view bytes);
  // Closes the file, which reports any write the system could not finish,
  // and renames it over `path`. Like cp, it does not wait for the disk.
  std::optional<std::string> commit();
  void abandon();

 private:
  std::optional<std::string> writeRaw(std::string_view bytes);

  int fd_ = -1;
  std::string path_;
  std::string temporaryPath_;
  TextEncoding encoding_ = TextEncoding::kBytes;
  std::string encoded_;
  std::uint64_t written_ = 0;  // bytes in the file
  std::uint64_t started_ = 0;  // bytes the system was asked to write to disk
};

}  // namespace notavo

#endif  // NOTAVO_DRIVER_SCORE_FILE_H_
