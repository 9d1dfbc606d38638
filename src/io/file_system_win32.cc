/*
 * Carries out the same file operations with the C runtime's descriptors and, where those tell too
 * little, with Windows handles. Each UTF-8 name passes through widePath before it reaches the
 * system. Reads and writes at an offset seek first and then loop over readSome or writeSome, which
 * cap each transfer. Permissions have no counterpart here: they are not reported on opening, and
 * are ignored when a temporary file is made.
 */
#include "io/file_system_win32.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string_view>

#include "io/file_system.h"

namespace notavo {

// Converts in two calls: the first only measures, the second fills the string. The length is
// passed explicitly, so no terminator is counted in the result. A name that cannot be converted
// comes back empty, as an empty one does.
std::wstring widePath(const std::string& name) {
  if (name.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), result.data(),
                          size);
  }
  return result;
}

namespace {

std::wstring wide(const std::string& name) { return widePath(name); }

bool isFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so it must be ruled out or a
  // missing path would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::size_t lastSeparatorIn(const std::string& path) {
  // UTF-8 never puts a separator byte inside a character.
  const std::size_t last = path.find_last_of("/\\:");
  return last;
}

int openForReading(const std::string& path) {
  const std::wstring name = wide(path);
  const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // Windows will not open a folder; say so as POSIX systems do.
  if (fd < 0 && isFolder(name)) errno = EISDIR;
  return fd;
}
long long readSome(int fd, char* buffer, std::size_t count) {
  // _read returns an int, so a request is cut to INT_MAX bytes; a caller that needs more has to
  // loop, as readAt does.
  return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
long long writeSome(int fd, const char* bytes, std::size_t count) {
  return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
int closeFile(int fd) { return ::_close(fd); }
bool rewindFile(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0; }
int openForUpdate(const std::string& path) {
  return ::_wopen(wide(path).c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
}
bool readAt(int fd, std::uint64_t offset, char* buffer, std::size_t count) {
  // Unlike pread, this moves the descriptor's own position, which stays after the last byte read.
  // Threads must therefore not use one descriptor at the same time.
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return false;
  while (count > 0) {
    const long long got = readSome(fd, buffer, count);
    if (got <= 0) return false;
    buffer += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}
bool writeAt(int fd, std::uint64_t offset, const char* bytes, std::size_t count) {
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return false;
  while (count > 0) {
    const long long put = writeSome(fd, bytes, count);
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}
// True when the file open as `fd` is a regular one.
static bool isRegularFile(int fd) {
  // The type is a field of several bits, so it is masked out and compared whole.
  struct _stat64 status {};
  return ::_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

ReadableFile openForReadingWithStatus(const std::string& path) {
  ReadableFile file;
  file.fd = openForReading(path);
  // `permissions` stays empty, which tells the caller there are none to carry over.
  if (file.fd >= 0) file.regular = isRegularFile(file.fd);
  return file;
}
bool fileExists(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
void removeFile(const std::string& path) { ::_wunlink(wide(path).c_str()); }
std::optional<FileId> fileIdOf(const std::string& path) {
  const std::optional<FileFacts> facts = fileFactsOf(path);
  return facts ? std::optional(facts->id) : std::nullopt;
}
std::optional<FileFacts> fileFactsOf(const std::string& path) {
  // Asking for no access rights is enough to read a file's facts, and sharing everything lets
  // other users of the file go on. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened
  // as well.
  const HANDLE file =
      ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  // The index and the size each come as two 32-bit halves. The high one is widened before the
  // shift, or its bits would be lost: high 1 and low 5 give 4294967301.
  return FileFacts{
      FileId{information.dwVolumeSerialNumber,
             (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow},
      (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow};
}

std::optional<std::string> withdrawOwnerAccess(const std::string&, unsigned) {
  // createTemporary adds no owner access here, so there is none to take back.
  return std::nullopt;
}

int createTemporary(std::string& pattern, unsigned) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      pattern[i] = kLetters[random() % kLetters.size()];
    }
    const int fd =
        ::_wopen(wide(pattern).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    // Only a name already taken leads to another try, which overwrites the same six letters.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // errno still holds EEXIST from the last attempt.
  return -1;
}

std::optional<std::string> replaceFile(const std::string& from, const std::string& to) {
  const std::wstring target = wide(to);
  // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever `to` exists. Copying is not
  // allowed for, so a file cannot be moved to another volume this way.
  if (::MoveFileExW(wide(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return std::nullopt;
  }
  // Read before isFolder, whose own system call may replace the last error.
  const DWORD error = ::GetLastError();
  // A folder in the way gets the same kind of text as on POSIX systems, instead of a bare error
  // number.
  if (isFolder(target)) return std::string(std::strerror(EISDIR));
  return "cannot put the file in place (Windows error " + std::to_string(error) + ")";
}

void writeBehind(int, unsigned long long, unsigned long long) {}

int createPrivate(const std::string& path) {
  return ::_wopen(widePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}

void keepBytesAsTheyAre(int fd) { ::_setmode(fd, _O_BINARY); }
}  // namespace notavo
