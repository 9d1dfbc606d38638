/*
 * Carries out the file operations through POSIX descriptors and paths, leaving errno for the
 * caller to turn into text with systemReason. Whole reads and writes at an offset loop over short
 * transfers, while single ones may return less than was asked. A replacement file goes through
 * createTemporary, the caller's writes, withdrawOwnerAccess and replaceFile, with the owner's
 * access kept until the writing is over.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string_view>

#include "io/file_system.h"

namespace notavo {

std::size_t lastSeparatorIn(const std::string& path) { return path.rfind('/'); }

// The status is taken from the open descriptor, not from the path, so it describes the very file
// that will be read even if the name is given to another meanwhile. When fstat fails the
// descriptor is still returned, with `regular` false and no permissions.
ReadableFile openForReadingWithStatus(const std::string& path) {
  ReadableFile file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0) return file;
  if (S_ISDIR(status.st_mode)) {
    ::close(file.fd);
    // Set after the close, which may itself change errno.
    errno = EISDIR;
    file.fd = -1;
    return file;
  }
  file.regular = S_ISREG(status.st_mode);
  file.permissions = static_cast<unsigned>(status.st_mode & 0777);
  return file;
}
int openForReading(const std::string& path) { return openForReadingWithStatus(path).fd; }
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
int openForUpdate(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }
bool readAt(int fd, std::uint64_t offset, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the descriptor's position alone. With a count of 10, a
    // first read of 4 bytes makes the next ask for 6 at offset + 4.
    const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file before `count` bytes came; errno is not set for it.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}
bool writeAt(int fd, std::uint64_t offset, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}
bool fileExists(const std::string& path) {
  struct stat status {};
  // lstat looks at the link itself, so a link whose target is gone still counts as existing;
  // fileFactsOf follows links and finds nothing there.
  return ::lstat(path.c_str(), &status) == 0;
}
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
std::optional<FileFacts> fileFactsOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileFacts{
      FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
      static_cast<std::uint64_t>(status.st_size)};
}
std::optional<FileId> fileIdOf(const std::string& path) {
  const std::optional<FileFacts> facts = fileFactsOf(path);
  return facts ? std::optional(facts->id) : std::nullopt;
}

int createTemporary(std::string& pattern, unsigned permissions) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (pattern.size() < 6) {
    errno = EINVAL;
    return -1;
  }
  // Seeded once for each thread, so threads share no generator state and need no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The kernel takes the umask away, as from any new file.
  const auto mode = static_cast<mode_t>((permissions & 0777) | 0600);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      pattern[i] = kLetters[random() % kLetters.size()];
    }
    // O_EXCL makes the check for a free name and the creation one step. Only a taken name is worth
    // another try; other failures return at once with their errno.
    const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::optional<std::string> withdrawOwnerAccess(const std::string& path, unsigned permissions) {
  // Only the owner bits createTemporary may have added are considered. For permissions 0444 the
  // file was made as 0644, 0600 & ~0444 gives 0200, and taking that away leaves 0444. For 0644 the
  // result is 0 and the file is not touched.
  const auto withdrawn = static_cast<mode_t>(0600 & ~permissions);
  if (withdrawn == 0) return std::nullopt;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 ||
      ::chmod(path.c_str(), status.st_mode & 07777 & ~withdrawn) != 0) {
    return systemReason();
  }
  return std::nullopt;
}

std::optional<std::string> replaceFile(const std::string& from, const std::string& to) {
  // rename swaps the name in one step, so a reader of `to` finds either the old file or the new
  // one. Both must be on the same file system.
  if (::rename(from.c_str(), to.c_str()) != 0) return systemReason();
  return std::nullopt;
}

int createPrivate(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void keepBytesAsTheyAre(int) {}

void writeBehind([[maybe_unused]] int fd, [[maybe_unused]] unsigned long long from,
                 [[maybe_unused]] unsigned long long count) {
#if defined(__linux__)
  // Only a hint; its failure changes nothing.
  ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
#endif
}

}  // namespace notavo
