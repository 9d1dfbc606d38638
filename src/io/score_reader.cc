#include "io/score_reader.h"

#include <algorithm>
#include <cstring>

#include "io/file_system.h"
#include "io/messages.h"
#include "stream/tag_search.h"

namespace notavo {

namespace {

using namespace std::string_view_literals;

// Large enough that a read costs little per byte, small enough to stay in
// the cache.
constexpr std::size_t kReadChunk = std::size_t{128} << 10;
// The first piece only tells the encoding: a page, so that the reader's own
// buffer is touched no further when the rest is read straight into the
// caller's room (on a virtual machine each page first touched is dear).
constexpr std::size_t kFirstPiece = std::size_t{4} << 10;
constexpr std::string_view kUtf32LittleEndianMark = "\xFF\xFE\0\0"sv;
constexpr std::string_view kUtf32BigEndianMark = "\0\0\xFE\xFF"sv;
constexpr std::string_view kZipMark = "PK\x03\x04"sv;
// An archive without entries starts with its end record.
constexpr std::string_view kEmptyZipMark = "PK\x05\x06"sv;

// A score file.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { closeFile(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) override {
    const long long got = readSome(fd_, buffer, count);
    if (got < 0) {
      error = systemReason();
      return std::nullopt;
    }
    return static_cast<std::size_t>(got);
  }
  bool rewind() override { return rewindFile(fd_); }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ScoreReader::open(const std::string& path) {
  const ReadableFile file = openForReadingWithStatus(path);
  if (file.fd < 0) return systemReason();
  // A regular file can be read again; a pipe or a device cannot.
  permissions_ = file.permissions;
  auto reason = open(std::make_unique<FileSource>(file.fd));
  canReadAgain_ = file.regular;
  return reason;
}

std::optional<std::string> ScoreReader::open(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  canReadAgain_ = true;
  buffer_.reset(new char[kReadChunk]);  // left uninitialised: read into first
  return start();
}

std::optional<std::string> ScoreReader::start() {
  encoding_ = TextEncoding::kBytes;
  atEnd_ = false;
  decoded_.clear();
  decodedHandedOut_ = false;
  carry_.clear();
  // The first piece, whose start tells the encoding.
  const std::optional<std::size_t> got = fill(std::span<char>(buffer_.get(), kFirstPiece));
  if (!got) return error_;
  buffered_ = *got;
  const std::string_view first(buffer_.get(), buffered_);
  if (first.starts_with(kUtf32LittleEndianMark) || first.starts_with(kUtf32BigEndianMark)) {
    return std::string(messages::kUtf32NotSupported);
  }
  emptyZipArchive_ = first.starts_with(kEmptyZipMark);
  zipArchive_ = first.starts_with(kZipMark) || emptyZipArchive_;
  // A byte order mark, or else the "<?" of an XML declaration in UTF-16.
  std::size_t skip = 2;
  if (first.starts_with(byteOrderMarkOf(TextEncoding::kUtf16LittleEndian))) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
  } else if (first.starts_with(byteOrderMarkOf(TextEncoding::kUtf16BigEndian))) {
    encoding_ = TextEncoding::kUtf16BigEndian;
  } else if (first.starts_with("<\0?\0"sv)) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
    skip = 0;
  } else if (first.starts_with("\0<\0?"sv)) {
    encoding_ = TextEncoding::kUtf16BigEndian;
    skip = 0;
  }
  byteOrderMark_ = encoding_ != TextEncoding::kBytes && skip == 2;
  if (encoding_ != TextEncoding::kBytes) {
    decodeUtf16(first.substr(skip), encoding_, carry_, decoded_);
    buffered_ = 0;
  }
  return std::nullopt;
}

std::optional<std::size_t> ScoreReader::fill(std::span<char> into) {
  // A read may give less than asked (a pipe, a signal); the piece is filled,
  // so that a score is cut into a few large pieces whatever its source.
  std::size_t filled = 0;
  while (filled < into.size() && !atEnd_) {
    const std::optional<std::size_t> got =
        source_->read(into.data() + filled, into.size() - filled, error_);
    if (!got) return std::nullopt;
    if (*got == 0) atEnd_ = true;
    filled += *got;
  }
  return filled;
}

std::optional<std::string> ScoreReader::lookAhead(
    const std::function<bool(std::string_view piece)>& look, std::size_t keepAtMost,
    std::string_view tooFar) {
  // A score that cannot be read again is kept as far as the look goes, to be
  // given again: a few kilobytes nearly always.
  const bool keep = !canReadAgain_;
  std::string kept;
  std::span<char> piece;
  Result result;
  while ((result = next(piece)) == Result::kPiece) {
    const std::string_view bytes(piece.data(), piece.size());
    if (keep) {
      if (kept.size() + bytes.size() > keepAtMost) return std::string(tooFar);
      kept.append(bytes);
    }
    if (look(bytes)) break;
  }
  if (result == Result::kError) return error_;
  if (!keep) return restart();
  replay_ = std::move(kept);
  replayed_ = 0;
  return std::nullopt;
}

ScoreReader::Result ScoreReader::next(std::span<char>& piece) {
  if (replayed_ < replay_.size()) {
    const std::size_t size = std::min(kReadChunk, replay_.size() - replayed_);
    piece = std::span<char>(replay_.data() + replayed_, size);
    replayed_ += size;
    return Result::kPiece;
  }
  if (!replay_.empty()) std::string().swap(replay_);  // its memory goes
  if (encoding_ == TextEncoding::kBytes) {
    if (buffered_ == 0) {
      if (atEnd_) return Result::kEnd;
      const std::optional<std::size_t> got = fill(std::span<char>(buffer_.get(), kReadChunk));
      if (!got) return Result::kError;
      buffered_ = *got;
      if (buffered_ == 0) return Result::kEnd;
    }
    piece = std::span<char>(buffer_.get(), buffered_);
    buffered_ = 0;
    return Result::kPiece;
  }
  // UTF-16: what start() decoded first, then a piece at a time.
  if (decodedHandedOut_) {
    decoded_.clear();
    decodedHandedOut_ = false;
  }
  while (decoded_.empty()) {
    if (atEnd_) {
      if (!carry_.empty()) {
        error_ = messages::kHalfAUtf16Character;
        return Result::kError;
      }
      return Result::kEnd;
    }
    const std::optional<std::size_t> got = fill(std::span<char>(buffer_.get(), kReadChunk));
    if (!got) return Result::kError;
    decodeUtf16(std::string_view(buffer_.get(), *got), encoding_, carry_, decoded_);
  }
  piece = std::span<char>(decoded_);
  decodedHandedOut_ = true;
  return Result::kPiece;
}

ScoreReader::Result ScoreReader::readInto(std::span<char> room, std::size_t& filled) {
  filled = 0;
  if (encoding_ == TextEncoding::kBytes && buffered_ == 0 && replay_.empty()) {
    if (atEnd_) return Result::kEnd;
    const std::optional<std::size_t> got = fill(room.first(std::min(room.size(), kReadChunk)));
    if (!got) return Result::kError;
    filled = *got;
    return filled == 0 ? Result::kEnd : Result::kPiece;
  }
  // The first piece, read to tell the encoding, and UTF-16, decoded on the
  // way: through the reader's own buffer.
  std::span<char> piece;
  const Result result = next(piece);
  if (result != Result::kPiece) return result;
  if (piece.size() > room.size()) {
    error_ = "internal error: a piece does not fit the room given for it";
    return Result::kError;
  }
  std::memcpy(room.data(), piece.data(), piece.size());
  filled = piece.size();
  return Result::kPiece;
}

std::optional<std::string> ScoreReader::restart() {
  if (!canReadAgain_ || !source_->rewind()) return std::string(messages::kToNeedsRereading);
  return start();
}

std::optional<std::uint64_t> ScoreReader::lineOf(std::uint64_t offset) {
  if (!canReadAgain_ || !source_->rewind() || start()) return std::nullopt;
  LineEndCounter lines;
  std::uint64_t seen = 0;
  std::span<char> writable;
  while (next(writable) == Result::kPiece) {
    const std::string_view piece(writable.data(), writable.size());
    if (offset - seen < piece.size()) {
      lines.add(piece.substr(0, static_cast<std::size_t>(offset - seen)));
      return lines.countBefore(piece[static_cast<std::size_t>(offset - seen)]) + 1;
    }
    lines.add(piece);
    seen += piece.size();
  }
  return lines.count() + 1;
}

}  // namespace notavo
