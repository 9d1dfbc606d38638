// The records of a zip archive, as minizip reads and writes them and as
// they are read here where minizip falls short: what the central directory
// says of an entry (with the ZIP64 sizes minizip leaves out), where its
// local header and stored bytes stand, and a new entry started with an
// entry's own fields.
#ifndef NOTAVO_IO_ZIP_RECORDS_H_
#define NOTAVO_IO_ZIP_RECORDS_H_

#include <unzip.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// Bytes copied at a time.
inline constexpr std::size_t kCopyChunk = std::size_t{64} << 10;
// A size a record leaves to its ZIP64 block.
inline constexpr std::uint64_t kZip64Size = 0xFFFFFFFFu;
// General purpose flags: the entry is encrypted; a data descriptor follows
// the data; the name is in UTF-8.
inline constexpr unsigned long kEncryptedFlag = 0x0001;
inline constexpr unsigned long kDataDescriptorFlag = 0x0008;
inline constexpr unsigned long kUtf8NameFlag = 0x0800;

// The reason for a failure of minizip's (`error`) in doing `what`.
std::string zipError(std::string_view what, int error);

// Little-endian numbers of a zip record.
std::uint64_t numberAt(const char* bytes, int size);
void putNumber(char* bytes, int size, std::uint64_t value);

// Where the local header of the entry whose central directory record stands
// at `record` of the file `fd` is, and the record's ZIP64 block
// (`centralExtra`) where it says so; nothing for records that say nothing
// sound.
std::optional<std::uint64_t> localHeaderOf(int fd, std::uint64_t record,
                                           std::string_view centralExtra);

// Writes `size` as the compressed size of the entry whose central record
// stands at `record` of the file `fd` (with the extra field `centralExtra`)
// and whose local header at `local`: in each record's own field, or in its
// ZIP64 block where the field leaves the size there. False when a record
// cannot be read or written, or has no room for the size.
bool putCompressedSize(int fd, std::uint64_t record, std::string_view centralExtra,
                       std::uint64_t local, std::uint64_t size);

// The archive being read, and the one being written, opened by name
// (wide on Windows).
struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using InputArchive = std::unique_ptr<void, ArchiveCloser>;
InputArchive openInput(const std::string& path);
zipFile openOutput(const std::string& path);

// What the central directory says of the current entry.
struct ZipEntry {
  unz_file_info64 info{};
  std::string name;
  std::string extra;  // the central directory's extra field
  std::string comment;
  bool sizesFromBlock = false;  // minizip did not take them (see currentEntry)
};

// The current entry of `archive` as its central directory record says,
// with the sizes minizip leaves to a ZIP64 block read from it; nothing when
// the record cannot be read.
std::optional<ZipEntry> currentEntry(unzFile archive);

// Why `entry` cannot be read as text, called `what` in the reason: it is
// encrypted, or compressed with a method other than stored and deflated.
// Nothing when it can be read.
std::optional<std::string> unreadable(const ZipEntry& entry, std::string_view what);

// An extra field without its ZIP64 block, which the writer makes anew where
// one is needed.
std::string withoutZip64(std::string extra);

// The local extra field of the entry just opened.
std::string localExtra(unzFile archive);

// Starts `entry` in the output: `raw` for bytes copied as stored.
int startEntry(zipFile out, const ZipEntry& entry, const std::string& local, int method, int level,
               bool raw, unsigned long flags, bool zip64);

// Where the stored bytes of an entry stand in the archive's file, found
// through its central directory record (at `record`) and its local header,
// and its local extra field.
struct StoredData {
  std::uint64_t offset = 0;
  std::string localExtra;
};
std::optional<StoredData> storedDataOf(int fd, std::uint64_t record, const ZipEntry& entry);

}  // namespace notavo

#endif  // NOTAVO_IO_ZIP_RECORDS_H_
