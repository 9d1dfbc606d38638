#include "io/zip_records.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "io/file_system.h"
#include "io/messages.h"

namespace notavo {

namespace {

constexpr short kZip64ExtraBlock = 0x0001;
// The method number of AES encryption (WinZip's), which stands where the
// method would.
constexpr unsigned long kAesMethod = 99;

// The name of a compression method, for a failure.
std::string methodName(unsigned long method) {
  switch (method) {
    case 1:
      return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5:
      return "Reduce";
    case 6:
      return "Implode";
    case 9:
      return "Deflate64";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "Zstandard";
    case 95:
      return "XZ";
    case 98:
      return "PPMd";
    default:
      return "method " + std::to_string(method);
  }
}

// Where the data of the ZIP64 block of the extra field `extra` starts, and
// its size; nothing when it has none.
struct Block {
  std::size_t at, size;
};
std::optional<Block> zip64BlockOf(std::string_view extra) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    // Two bytes: a size_t holds it anywhere.
    const auto size = static_cast<std::size_t>(numberAt(extra.data() + at + 2, 2));
    if (numberAt(extra.data() + at, 2) == 1) {
      return Block{at + 4, std::min(size, extra.size() - (at + 4))};
    }
    at += 4 + size;
  }
  return std::nullopt;
}

// minizip as Debian builds it for 64-bit systems takes no size from a ZIP64
// block (it compares them with a sentinel of the width of a long): the sizes
// a record leaves to its block are read from the block here.
void takeZip64Sizes(ZipEntry& entry) {
  const bool uncompressed = entry.info.uncompressed_size == kZip64Size;
  const bool compressed = entry.info.compressed_size == kZip64Size;
  if (!uncompressed && !compressed) return;
  const std::optional<Block> block = zip64BlockOf(entry.extra);
  if (!block) return;
  const char* data = entry.extra.data() + block->at;
  std::size_t field = 0;
  if (uncompressed && field + 8 <= block->size) {
    entry.info.uncompressed_size = numberAt(data + field, 8);
    field += 8;
  }
  if (compressed && field + 8 <= block->size)
    entry.info.compressed_size = numberAt(data + field, 8);
  entry.sizesFromBlock = true;
}

zip_fileinfo fileInfoOf(const ZipEntry& entry) {
  zip_fileinfo info{};
  info.dosDate = entry.info.dosDate;
  info.internal_fa = entry.info.internal_fa;
  info.external_fa = entry.info.external_fa;
  return info;
}

}  // namespace

std::string zipError(std::string_view what, int error) {
  std::string reason(what);
  if (error == UNZ_ERRNO && errno != 0) return reason + ": " + systemReason();
  return reason + " (zip error " + std::to_string(error) + ")";
}

// Little-endian numbers of a zip record.
std::uint64_t numberAt(const char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}
void putNumber(char* bytes, int size, std::uint64_t value) {
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Where the local header of the entry whose central directory record stands
// at `record` of the file `fd` is, and the record's ZIP64 block
// (`centralExtra`) where it says so; nothing for records that say nothing
// sound.
std::optional<std::uint64_t> localHeaderOf(int fd, std::uint64_t record,
                                           std::string_view centralExtra) {
  std::array<char, 46> central{};
  if (!readAt(fd, record, central.data(), central.size()) ||
      numberAt(central.data(), 4) != 0x02014b50) {
    return std::nullopt;
  }
  const std::uint64_t local = numberAt(central.data() + 42, 4);
  if (local != kZip64Size) return local;
  // In the ZIP64 block, behind the sizes that are there too.
  const std::optional<Block> block = zip64BlockOf(centralExtra);
  if (!block) return std::nullopt;
  std::size_t field = 0;
  if (numberAt(central.data() + 24, 4) == kZip64Size) field += 8;
  if (numberAt(central.data() + 20, 4) == kZip64Size) field += 8;
  if (field + 8 > block->size) return std::nullopt;
  return numberAt(centralExtra.data() + block->at + field, 8);
}

bool putCompressedSize(int fd, std::uint64_t record, std::string_view centralExtra,
                       std::uint64_t local, std::uint64_t size) {
  std::array<char, 46> central{};
  std::array<char, 30> header{};
  if (!readAt(fd, record, central.data(), central.size()) ||
      !readAt(fd, local, header.data(), header.size())) {
    return false;
  }
  std::array<char, 8> number{};
  putNumber(number.data(), 8, size);
  // The central record: its own field, or its ZIP64 block behind the
  // uncompressed size where that stands there too.
  if (numberAt(central.data() + 20, 4) != kZip64Size) {
    if (size >= kZip64Size || !writeAt(fd, record + 20, number.data(), 4)) return false;
  } else {
    const std::optional<Block> block = zip64BlockOf(centralExtra);
    const std::size_t field = numberAt(central.data() + 24, 4) == kZip64Size ? 8 : 0;
    if (!block || field + 8 > block->size) return false;
    const std::uint64_t at = record + 46 + numberAt(central.data() + 28, 2) + block->at + field;
    if (!writeAt(fd, at, number.data(), 8)) return false;
  }
  // The local header: its own field, or its ZIP64 block, which holds both
  // sizes, the uncompressed first.
  if (numberAt(header.data() + 18, 4) != kZip64Size) {
    return size < kZip64Size && writeAt(fd, local + 18, number.data(), 4);
  }
  const std::uint64_t nameSize = numberAt(header.data() + 26, 2);
  std::string extra(static_cast<std::size_t>(numberAt(header.data() + 28, 2)), '\0');
  if (!readAt(fd, local + 30 + nameSize, extra.data(), extra.size())) return false;
  const std::optional<Block> block = zip64BlockOf(extra);
  if (!block || block->size < 16) return false;
  return writeAt(fd, local + 30 + nameSize + block->at + 8, number.data(), 8);
}

std::optional<ZipEntry> currentEntry(unzFile archive) {
  ZipEntry entry;
  if (unzGetCurrentFileInfo64(archive, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return std::nullopt;
  }
  entry.name.resize(entry.info.size_filename);
  entry.extra.resize(entry.info.size_file_extra);
  entry.comment.resize(entry.info.size_file_comment);
  if (unzGetCurrentFileInfo64(archive, &entry.info, entry.name.data(),
                              static_cast<uLong>(entry.name.size()), entry.extra.data(),
                              static_cast<uLong>(entry.extra.size()), entry.comment.data(),
                              static_cast<uLong>(entry.comment.size())) != UNZ_OK) {
    return std::nullopt;
  }
  takeZip64Sizes(entry);
  return entry;
}

// Why `entry` cannot be read as text, called `what` in the reason: it is
// encrypted, or compressed with a method other than stored and deflated.
// Nothing when it can be read.
std::optional<std::string> unreadable(const ZipEntry& entry, std::string_view what) {
  if ((entry.info.flag & kEncryptedFlag) != 0 || entry.info.compression_method == kAesMethod) {
    return messages::isEncrypted(what);
  }
  if (entry.info.compression_method != 0 && entry.info.compression_method != Z_DEFLATED) {
    return messages::isCompressedWith(what, methodName(entry.info.compression_method));
  }
  return std::nullopt;
}

// An extra field without its ZIP64 block, which the writer makes anew where
// one is needed.
std::string withoutZip64(std::string extra) {
  int size = static_cast<int>(extra.size());
  if (size > 0) zipRemoveExtraInfoBlock(extra.data(), &size, kZip64ExtraBlock);
  extra.resize(static_cast<std::size_t>(std::max(size, 0)));
  return extra;
}

// The local extra field of the entry just opened.
std::string localExtra(unzFile archive) {
  const int size = unzGetLocalExtrafield(archive, nullptr, 0);
  if (size <= 0) return std::string();
  std::string extra(static_cast<std::size_t>(size), '\0');
  const int got = unzGetLocalExtrafield(archive, extra.data(), static_cast<unsigned>(size));
  extra.resize(static_cast<std::size_t>(std::max(got, 0)));
  return withoutZip64(std::move(extra));
}

// Starts `entry` in the output: `raw` for bytes copied as stored.
int startEntry(zipFile out, const ZipEntry& entry, const std::string& local, int method, int level,
               bool raw, unsigned long flags, bool zip64) {
  const std::string central = withoutZip64(entry.extra);
  const zip_fileinfo info = fileInfoOf(entry);
  return zipOpenNewFileInZip4_64(
      out, entry.name.c_str(), &info, local.empty() ? nullptr : local.data(),
      static_cast<uInt>(local.size()), central.empty() ? nullptr : central.data(),
      static_cast<uInt>(central.size()), entry.comment.empty() ? nullptr : entry.comment.c_str(),
      method, level, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, entry.info.version,
      flags, zip64 ? 1 : 0);
}

std::optional<StoredData> storedDataOf(int fd, std::uint64_t record, const ZipEntry& entry) {
  const std::optional<std::uint64_t> local = localHeaderOf(fd, record, entry.extra);
  std::array<char, 30> header{};
  if (!local || !readAt(fd, *local, header.data(), header.size()) ||
      numberAt(header.data(), 4) != 0x04034b50) {
    return std::nullopt;
  }
  const std::uint64_t nameSize = numberAt(header.data() + 26, 2);
  StoredData data{0, std::string(static_cast<std::size_t>(numberAt(header.data() + 28, 2)), '\0')};
  if (!readAt(fd, *local + 30 + nameSize, data.localExtra.data(), data.localExtra.size())) {
    return std::nullopt;
  }
  data.offset = *local + 30 + nameSize + data.localExtra.size();
  return data;
}

}  // namespace notavo
