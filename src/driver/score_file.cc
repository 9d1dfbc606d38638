#include "driver/score_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "driver/process_guard.h"
#include "messages.h"
#include "transpose/tag_search.h"

namespace notavo {

namespace {

using namespace std::string_view_literals;

// Large enough that a read costs little per byte, small enough to stay in
// the cache.
constexpr std::size_t kReadChunk = std::size_t{128} << 10;
// How much written output may wait before the system is asked to start
// putting it on disk.
[[maybe_unused]] constexpr std::uint64_t kWriteBehind = std::uint64_t{4} << 20;
constexpr std::string_view kLittleEndianMark = "\xFF\xFE"sv;
constexpr std::string_view kBigEndianMark = "\xFE\xFF"sv;
constexpr std::string_view kUtf32LittleEndianMark = "\xFF\xFE\0\0"sv;
constexpr std::string_view kUtf32BigEndianMark = "\0\0\xFE\xFF"sv;

std::string systemReason() { return std::strerror(errno); }

// The few file operations a run needs, on POSIX systems and on Windows. On
// Windows every file is opened in binary mode: the score keeps every byte,
// its line ends included. Each returns what the system call does, with
// errno set on failure.
#if defined(_WIN32)

// Where the folder part of a path ends: the last '/', '\\' or drive colon.
// Names arrive in the system's code page, where the second byte of a double
// byte character may be a backslash.
std::size_t lastSeparatorIn(const std::string& path) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (::IsDBCSLeadByte(static_cast<BYTE>(path[i]))) {
      ++i;
    } else if (path[i] == '/' || path[i] == '\\' || path[i] == ':') {
      last = i;
    }
  }
  return last;
}

int openForReading(const std::string& path) {
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // Windows will not open a folder; say so as POSIX systems do.
  const DWORD attributes = fd < 0 ? ::GetFileAttributesA(path.c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
  }
  return fd;
}
long long readSome(int fd, char* buffer, std::size_t count) {
  return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
long long writeSome(int fd, const char* bytes, std::size_t count) {
  return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
int closeFile(int fd) { return ::_close(fd); }
bool rewindFile(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0; }
bool isRegularFile(int fd) {
  struct _stat64 status {};
  return ::_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}
void removeFile(const std::string& path) { ::_unlink(path.c_str()); }

// Replaces the six X at the end of `pattern` until a new file can be made.
int createTemporary(std::string& pattern) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      pattern[i] = kLetters[random() % kLetters.size()];
    }
    const int fd =
        ::_open(pattern.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
std::optional<std::string> givePermissions(int, std::optional<unsigned>) { return std::nullopt; }
std::optional<unsigned> permissionsOf(int) { return std::nullopt; }

// Puts `from` in the place of `to`, replacing a file of that name.
std::optional<std::string> replaceFile(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return std::nullopt;
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesA(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::string(std::strerror(EISDIR));
  }
  return "cannot put the file in place (Windows error " + std::to_string(error) + ")";
}

#else

std::size_t lastSeparatorIn(const std::string& path) { return path.rfind('/'); }

int openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}
// A read or write that a signal cuts short before any byte moved is simply
// made again.
long long readSome(int fd, char* buffer, std::size_t count) {
  ssize_t got = -1;
  do {
    got = ::read(fd, buffer, count);
  } while (got < 0 && errno == EINTR);
  return got;
}
long long writeSome(int fd, const char* bytes, std::size_t count) {
  ssize_t put = -1;
  do {
    put = ::write(fd, bytes, count);
  } while (put < 0 && errno == EINTR);
  return put;
}
int closeFile(int fd) { return ::close(fd); }
bool rewindFile(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }
bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
int createTemporary(std::string& pattern) { return ::mkstemp(pattern.data()); }

// mkstemp makes the file private; give it the input's permissions, or what a
// newly created file gets, less the umask.
std::optional<std::string> givePermissions(int fd, std::optional<unsigned> permissions) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, static_cast<mode_t>(permissions.value_or(0666)) & ~mask & 0777) != 0) {
    return systemReason();
  }
  return std::nullopt;
}
std::optional<unsigned> permissionsOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return static_cast<unsigned>(status.st_mode & 0777);
}

std::optional<std::string> replaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return systemReason();
  return std::nullopt;
}

#endif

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

// --- ScoreReader ---------------------------------------------------------------

ScoreReader::~ScoreReader() {
  if (fd_ >= 0) closeFile(fd_);
}

std::optional<std::string> ScoreReader::open(const std::string& path) {
  fd_ = openForReading(path);
  if (fd_ < 0) return systemReason();
  regularFile_ = isRegularFile(fd_);
  permissions_ = permissionsOf(fd_);
  buffer_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  return start();
}

std::optional<std::string> ScoreReader::start() {
  encoding_ = TextEncoding::kBytes;
  atEnd_ = false;
  decoded_.clear();
  carry_.clear();
  // The first piece, whose start tells the encoding.
  const std::optional<std::size_t> got = fill(0);
  if (!got) return error_;
  buffered_ = *got;
  const std::string_view first(buffer_.get(), buffered_);
  if (first.starts_with(kUtf32LittleEndianMark) || first.starts_with(kUtf32BigEndianMark)) {
    return std::string(messages::kUtf32NotSupported);
  }
  // A byte order mark, or else the "<?" of an XML declaration in UTF-16.
  std::size_t skip = 2;
  if (first.starts_with(kLittleEndianMark)) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
  } else if (first.starts_with(kBigEndianMark)) {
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
    decoded_.clear();
    decode(buffer_.get() + skip, buffered_ - skip);
    buffered_ = 0;
  }
  return std::nullopt;
}

std::optional<std::size_t> ScoreReader::fill(std::size_t from) {
  // A read may give less than asked (a pipe, a signal); the piece is filled,
  // so that a score is cut into a few large pieces whatever its source.
  std::size_t filled = from;
  while (filled < kReadChunk && !atEnd_) {
    const long long got = readSome(fd_, buffer_.get() + filled, kReadChunk - filled);
    if (got < 0) {
      error_ = systemReason();
      return std::nullopt;
    }
    if (got == 0) atEnd_ = true;
    filled += static_cast<std::size_t>(got);
  }
  return filled - from;
}

void ScoreReader::decode(const char* bytes, std::size_t count) {
  std::size_t i = 0;
  if (!carry_.empty() && count > 0) {
    carry_.push_back(bytes[0]);
    appendUnit(unitAt(carry_.data(), encoding_), decoded_);
    carry_.clear();
    i = 1;
  }
  for (; i + 1 < count; i += 2) appendUnit(unitAt(bytes + i, encoding_), decoded_);
  if (i < count) carry_.assign(1, bytes[i]);
}

ScoreReader::Result ScoreReader::next(std::span<char>& piece) {
  if (encoding_ == TextEncoding::kBytes) {
    if (buffered_ == 0) {
      if (atEnd_) return Result::kEnd;
      const std::optional<std::size_t> got = fill(0);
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
  if (decoded_.empty()) {
    if (atEnd_) {
      if (!carry_.empty()) {
        error_ = messages::kHalfAUtf16Character;
        return Result::kError;
      }
      return Result::kEnd;
    }
    const std::optional<std::size_t> got = fill(0);
    if (!got) return Result::kError;
    decode(buffer_.get(), *got);
    if (decoded_.empty()) return next(piece);
  }
  piece = std::span<char>(decoded_);
  decodedHandedOut_ = true;
  return Result::kPiece;
}

std::optional<std::uint64_t> ScoreReader::lineOf(std::uint64_t offset) {
  if (!regularFile_ || !rewindFile(fd_)) return std::nullopt;
  decodedHandedOut_ = false;
  if (start()) return std::nullopt;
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

// --- ScoreWriter ---------------------------------------------------------------

ScoreWriter::~ScoreWriter() { abandon(); }

std::optional<FileFailure> ScoreWriter::create(const std::string& path, TextEncoding encoding,
                                               bool byteOrderMark,
                                               std::optional<unsigned> permissions) {
  path_ = path;
  encoding_ = encoding;
  // The temporary file goes into the output's folder, so that the rename
  // stays on one file system.
  const std::size_t slash = lastSeparatorIn(path);
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? path.substr(0, 1)
                                                        : path.substr(0, slash);
  std::string pattern = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  pattern += ".notavo-XXXXXX";
  {
    // Made and named for removal on an interrupt in one step.
    const InterruptsHeld held;
    fd_ = createTemporary(pattern);
    if (fd_ < 0) {
      return FileFailure{folder, std::string(messages::kCannotCreateInFolder) + systemReason()};
    }
    temporaryPath_ = pattern;
    removeOnInterrupt(temporaryPath_.c_str());
  }
  if (auto reason = givePermissions(fd_, permissions)) return FileFailure{path, *reason};
  if (!byteOrderMark || encoding_ == TextEncoding::kBytes) return std::nullopt;
  if (auto reason = writeRaw(encoding_ == TextEncoding::kUtf16BigEndian ? kBigEndianMark
                                                                        : kLittleEndianMark)) {
    return FileFailure{path, *reason};
  }
  return std::nullopt;
}

std::optional<std::string> ScoreWriter::write(std::string_view bytes) {
  if (encoding_ == TextEncoding::kBytes) return writeRaw(bytes);
  // Back to UTF-16: an ASCII byte is its own unit, three bytes of 0x80 or
  // more carry the other units.
  encoded_.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      appendUnitBytes(lead, encoding_, encoded_);
      ++i;
      continue;
    }
    if ((lead & 0xF0) != 0xE0 || bytes.size() - i < 3) {
      return std::string(messages::kNotUtf16Writable);
    }
    const auto middle = static_cast<unsigned char>(bytes[i + 1]);
    const auto last = static_cast<unsigned char>(bytes[i + 2]);
    if ((middle & 0xC0) != 0x80 || (last & 0xC0) != 0x80) {
      return std::string(messages::kNotUtf16Writable);
    }
    appendUnitBytes(
        static_cast<char16_t>(((lead & 0x0F) << 12) | ((middle & 0x3F) << 6) | (last & 0x3F)),
        encoding_, encoded_);
    i += 3;
  }
  return writeRaw(encoded_);
}

std::optional<std::string> ScoreWriter::writeRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const long long put = writeSome(fd_, bytes.data(), bytes.size());
    if (put < 0) return systemReason();
    bytes.remove_prefix(static_cast<std::size_t>(put));
    written_ += static_cast<std::uint64_t>(put);
  }
#if defined(__linux__)
  // Start writing to disk what has piled up, without waiting for it: a big
  // score then leaves no heap of dirty pages for the rename to flush, and
  // the page cache is not flooded. Only a hint; its failure changes nothing.
  if (written_ - started_ >= kWriteBehind) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
#endif
  return std::nullopt;
}

std::optional<std::string> ScoreWriter::commit() {
  const int fd = fd_;
  fd_ = -1;
  if (closeFile(fd) != 0) return systemReason();
  if (auto reason = replaceFile(temporaryPath_, path_)) return reason;
  removeOnInterrupt(nullptr);
  temporaryPath_.clear();
  return std::nullopt;
}

void ScoreWriter::abandon() {
  if (fd_ >= 0) {
    closeFile(fd_);
    fd_ = -1;
  }
  if (!temporaryPath_.empty()) {
    removeFile(temporaryPath_);
    removeOnInterrupt(nullptr);
    temporaryPath_.clear();
  }
}

}  // namespace notavo
