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

#include "messages.h"

namespace notavo {

namespace {

using namespace std::string_view_literals;

// Large enough that a read costs little per byte, small enough to stay in
// the cache.
constexpr std::size_t kReadChunk = std::size_t{256} << 10;
// How much written output may wait before the system is asked to start
// putting it on disk.
[[maybe_unused]] constexpr std::uint64_t kWriteBehind = std::uint64_t{4} << 20;
constexpr std::string_view kLittleEndianMark = "\xFF\xFE"sv;
constexpr std::string_view kBigEndianMark = "\xFE\xFF"sv;
constexpr std::string_view kUtf32LittleEndianMark = "\xFF\xFE\0\0"sv;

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
std::optional<std::string> giveNewFilePermissions(int) { return std::nullopt; }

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
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
int createTemporary(std::string& pattern) { return ::mkstemp(pattern.data()); }

// mkstemp makes the file private; give it what a newly created file gets.
std::optional<std::string> giveNewFilePermissions(int fd) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) return systemReason();
  return std::nullopt;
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

  // Enough of the start to tell a byte order mark.
  std::string start;
  while (start.size() < kUtf32LittleEndianMark.size()) {
    char chunk[4];
    const long long got = readSome(fd_, chunk, kUtf32LittleEndianMark.size() - start.size());
    if (got < 0) return systemReason();
    if (got == 0) break;
    start.append(chunk, static_cast<std::size_t>(got));
  }
  if (start.starts_with(kUtf32LittleEndianMark)) return std::string(messages::kUtf32NotSupported);
  // A byte order mark, or else the "<?" of an XML declaration in UTF-16.
  std::size_t skip = 2;
  if (start.starts_with(kLittleEndianMark)) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
  } else if (start.starts_with(kBigEndianMark)) {
    encoding_ = TextEncoding::kUtf16BigEndian;
  } else if (start == "<\0?\0"sv) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
    skip = 0;
  } else if (start == "\0<\0?"sv) {
    encoding_ = TextEncoding::kUtf16BigEndian;
    skip = 0;
  }
  byteOrderMark_ = encoding_ != TextEncoding::kBytes && skip == 2;
  if (encoding_ == TextEncoding::kBytes) {
    buffer_ = start;
  } else {
    decode(start.data() + skip, start.size() - skip);
  }
  return std::nullopt;
}

void ScoreReader::decode(const char* bytes, std::size_t count) {
  std::size_t i = 0;
  if (!carry_.empty() && count > 0) {
    carry_.push_back(bytes[0]);
    appendUnit(unitAt(carry_.data(), encoding_), buffer_);
    carry_.clear();
    i = 1;
  }
  for (; i + 1 < count; i += 2) appendUnit(unitAt(bytes + i, encoding_), buffer_);
  if (i < count) carry_.assign(1, bytes[i]);
}

bool ScoreReader::readMore() {
  // Drop what has been handed out, so the buffer holds one read and the
  // start of a line at most.
  if (begin_ > 0) {
    buffer_.erase(0, begin_);
    searched_ -= begin_;
    begin_ = 0;
  }
  // Plain bytes are read straight behind what is left; UTF-16 goes through
  // the chunk and is decoded behind it.
  const bool plain = encoding_ == TextEncoding::kBytes;
  std::string& target = plain ? buffer_ : chunk_;
  const std::size_t kept = plain ? buffer_.size() : 0;
  target.resize(kept + kReadChunk);
  const long long got = readSome(fd_, target.data() + kept, kReadChunk);
  if (got < 0) {
    error_ = systemReason();
    target.resize(kept);
    return false;
  }
  const auto count = static_cast<std::size_t>(got);
  target.resize(kept + count);
  if (!plain) decode(chunk_.data(), count);
  if (count == 0) {
    atEnd_ = true;
    if (!carry_.empty()) {
      error_ = messages::kHalfAUtf16Character;
      return false;
    }
  }
  return true;
}

ScoreReader::Result ScoreReader::nextLines(std::string_view& lines) {
  for (;;) {
    // Everything up to the last line feed buffered; no line feed lies in
    // [begin_, searched_), so a long line is searched once.
    const std::size_t from = std::max(begin_, searched_);
    const std::size_t feed = std::string_view(buffer_).substr(from).rfind('\n');
    if (feed != std::string_view::npos) {
      const std::size_t end = from + feed + 1;
      lines = std::string_view(buffer_).substr(begin_, end - begin_);
      begin_ = end;
      searched_ = end;
      return Result::kLines;
    }
    searched_ = buffer_.size();
    if (atEnd_) {
      if (begin_ == buffer_.size()) return Result::kEnd;
      lines = std::string_view(buffer_).substr(begin_);
      begin_ = buffer_.size();
      searched_ = begin_;
      return Result::kLines;
    }
    if (!readMore()) return Result::kError;
  }
}

// --- ScoreWriter ---------------------------------------------------------------

ScoreWriter::~ScoreWriter() { abandon(); }

std::optional<std::string> ScoreWriter::create(const std::string& path, TextEncoding encoding,
                                               bool byteOrderMark) {
  path_ = path;
  encoding_ = encoding;
  // The temporary file goes into the output's folder, so that the rename
  // stays on one file system.
  const std::size_t slash = lastSeparatorIn(path);
  std::string pattern = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  pattern += ".notavo-XXXXXX";
  fd_ = createTemporary(pattern);
  if (fd_ < 0) return systemReason();
  temporaryPath_ = pattern;
  if (auto reason = giveNewFilePermissions(fd_)) return reason;
  if (!byteOrderMark || encoding_ == TextEncoding::kBytes) return std::nullopt;
  return writeRaw(encoding_ == TextEncoding::kUtf16BigEndian ? kBigEndianMark : kLittleEndianMark);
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
    temporaryPath_.clear();
  }
}

}  // namespace notavo
