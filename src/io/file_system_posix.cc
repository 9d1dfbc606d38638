#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string_view>

#include "io/file_system.h"

namespace notavo {

std::size_t lastSeparatorIn(const std::string& path) { return path.rfind('/'); }

ReadableFile openForReadingWithStatus(const std::string& path) {
  ReadableFile file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0) return file;
  if (S_ISDIR(status.st_mode)) {
    ::close(file.fd);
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
    const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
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
  return ::lstat(path.c_str(), &status) == 0;
}
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
std::optional<FileId> fileIdOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
}

namespace {
// The process's file mask, read once: reading it sets it for a moment, which
// another thread making a file then would suffer.
std::atomic<int> fileMask{-1};
}  // namespace

void settleFileMask() {
  if (fileMask.load() >= 0) return;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  fileMask.store(static_cast<int>(mask));
}

std::optional<std::string> givePermissions(int fd, std::optional<unsigned> permissions) {
  settleFileMask();
  const auto mask = static_cast<mode_t>(fileMask.load());
  if (::fchmod(fd, static_cast<mode_t>(permissions.value_or(0666)) & ~mask & 0777) != 0) {
    return systemReason();
  }
  return std::nullopt;
}

int createTemporary(std::string& pattern) { return ::mkstemp(pattern.data()); }

std::optional<std::string> replaceFile(const std::string& from, const std::string& to) {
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
