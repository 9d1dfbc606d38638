// The few file operations notavo needs, on POSIX systems and on Windows.
//
// Names are bytes on POSIX systems, passed as given. On Windows they are
// UTF-8 (see command_line) and every operation uses the system's wide
// character calls, so that any name Windows allows works; files are opened in
// binary mode, so that a score keeps every byte, its line ends included. Each
// call returns what the system call does, with errno set on failure.
#ifndef NOTAVO_IO_FILE_SYSTEM_H_
#define NOTAVO_IO_FILE_SYSTEM_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace notavo {

// The system's text for the last failure (errno).
std::string systemReason();

// A descriptor open for reading, or -1; a folder fails with EISDIR.
int openForReading(const std::string& path);
// The same, with what one look at the file tells: whether it is a regular
// file (one that can be read again), and its permissions where the system
// has them.
struct ReadableFile {
  int fd = -1;
  bool regular = false;
  std::optional<unsigned> permissions;
};
ReadableFile openForReadingWithStatus(const std::string& path);
// Bytes read or written, or -1; a call cut short by a signal is made again.
long long readSome(int fd, char* buffer, std::size_t count);
long long writeSome(int fd, const char* bytes, std::size_t count);
int closeFile(int fd);
// A descriptor, closed when it goes out of scope unless closed before.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) closeFile(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  // Closes it now: true when the system reports no failure.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return closeFile(fd) == 0;
  }

 private:
  int fd_;
};

// A descriptor open for reading and writing an existing file, or -1.
int openForUpdate(const std::string& path);
// Reads or writes exactly `count` bytes at `offset`; false on failure or at
// the end of the file first.
bool readAt(int fd, std::uint64_t offset, char* buffer, std::size_t count);
bool writeAt(int fd, std::uint64_t offset, const char* bytes, std::size_t count);
// Back to the first byte; false when the file cannot seek.
bool rewindFile(int fd);
bool fileExists(const std::string& path);
void removeFile(const std::string& path);

// What tells a file apart whatever its name: its device and its number
// there (its volume and index on Windows).
struct FileId {
  std::uint64_t device = 0, file = 0;
  auto operator<=>(const FileId&) const = default;
};
// The file `path` names, links followed; nothing when there is none.
std::optional<FileId> fileIdOf(const std::string& path);
// The same with the file's size, from the same look.
struct FileFacts {
  FileId id;
  std::uint64_t size = 0;
};
std::optional<FileFacts> fileFactsOf(const std::string& path);

// Makes a new file from `pattern`, whose last six bytes are XXXXXX and are
// replaced by the name found, with `permissions` less the umask, as cp gives
// a new file; readable and writable by its owner while it is written,
// whatever `permissions` say. A descriptor open for writing, or -1.
int createTemporary(std::string& pattern, unsigned permissions);
// Takes away from the file `path` (made by createTemporary) the owner's read
// and write permissions that `permissions` lack. The reason on failure.
std::optional<std::string> withdrawOwnerAccess(const std::string& path, unsigned permissions);
// Puts `from` in the place of `to`, replacing a file of that name. The reason
// on failure.
std::optional<std::string> replaceFile(const std::string& from, const std::string& to);
// Where the folder part of a path ends (the last separator), or npos.
std::size_t lastSeparatorIn(const std::string& path);

// Creates the new file `path`, readable and writable by its owner only; a
// descriptor open for writing, or -1 (when it exists too).
int createPrivate(const std::string& path);
// Sets the descriptor to carry bytes as they are, where a system would turn
// line ends (Windows' standard streams); nothing elsewhere.
void keepBytesAsTheyAre(int fd);

// Asks the system to start writing the given bytes of the file to disk,
// without waiting; a hint where there is no such call.
void writeBehind(int fd, unsigned long long from, unsigned long long count);

}  // namespace notavo

#endif  // NOTAVO_IO_FILE_SYSTEM_H_
