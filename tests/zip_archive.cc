/*
 * Builds zip archives for tests and reads them back, with minizip doing the packing and unpacking.
 * Writing has two passes: minizip closes a valid archive, then the file's bytes are reloaded and
 * the method numbers in its headers are overwritten where an entry asks for it. Two further
 * helpers hand work to the command-line zip and to Python through the shell, and report failure on
 * Windows.
 */
#include "zip_archive.h"

#include <unzip.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "test_support.h"

namespace notavo::testing {

namespace {

// Fixed, so that no clock time gets into the archive.
constexpr unsigned long kDosDate = 0x5A8C6000;  // a day in 2025

// Reads a little-endian number of up to four bytes, highest byte first: 50 4b 03 04 gives
// 0x04034b50. The cast to unsigned char keeps bytes above 0x7f from being sign-extended.
std::uint32_t word(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}
void setWord(std::string& bytes, std::size_t at, int size, std::uint32_t value) {
  for (int i = 0; i < size; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
}

// Says `method` in the local and central headers of entry `name` of the
// archive `bytes` (as minizip writes it: no data descriptors, no archive
// comment).
void sayMethod(std::string& bytes, const std::string& name, int method) {
  // Local headers follow one another from the start, each with 30 fixed bytes, and the walk ends
  // at the first other signature. A 5-byte name, no extra field and 100 packed bytes put the next
  // header 135 bytes on.
  for (std::size_t at = 0; at + 30 <= bytes.size() && word(bytes, at, 4) == 0x04034b50;) {
    const std::size_t nameSize = word(bytes, at + 26, 2), extraSize = word(bytes, at + 28, 2);
    if (bytes.compare(at + 30, nameSize, name) == 0) {
      setWord(bytes, at + 8, 2, static_cast<std::uint32_t>(method));
    }
    at += 30 + nameSize + extraSize + word(bytes, at + 18, 4);
  }
  // The end record is 22 bytes when it has no comment, and holds the central directory's offset at
  // byte 16.
  const std::size_t end = bytes.size() - 22;
  for (std::size_t at = word(bytes, end + 16, 4);
       at + 46 <= end && word(bytes, at, 4) == 0x02014b50;) {
    const std::size_t nameSize = word(bytes, at + 28, 2);
    if (bytes.compare(at + 46, nameSize, name) == 0) {
      // The method sits at byte 10 here, but at byte 8 in a local header.
      setWord(bytes, at + 10, 2, static_cast<std::uint32_t>(method));
    }
    at += 46 + nameSize + word(bytes, at + 30, 2) + word(bytes, at + 32, 2);
  }
}

}  // namespace

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    info.dosDate = kDosDate;
    // Negative window bits ask for raw deflate data without a zlib header, as the zip format has
    // it.
    zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_BEST_COMPRESSION, 0,
                            -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                            entry.utf8Name ? 0x800 : 0, 0);
    zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, so it must come before the file is read back.
  zipClose(zip, nullptr);
  std::string bytes = readFile(path);
  for (const ZipEntry& entry : entries) {
    if (entry.methodSaid >= 0) sayMethod(bytes, entry.name, entry.methodSaid);
  }
  writeFile(path, bytes);
}

bool zipWithInfoZip(const std::string& folder, const std::string& archive,
                    const std::vector<std::string>& names, const std::string& password) {
#if defined(_WIN32)
  (void)folder, (void)archive, (void)names, (void)password;
  return false;
#else
  // The words reach the shell in single quotes, so they must contain none themselves. Zip is not
  // started if the folder cannot be entered.
  std::string command = "cd '" + folder + "' && zip -q -X";
  if (!password.empty()) command += " -P '" + password + "'";
  command += " '" + archive + "'";
  for (const std::string& name : names) command += " '" + name + "'";
  return std::system((command + " 2>/dev/null").c_str()) == 0;
#endif
}

std::optional<std::string> decryptedByPython(const std::string& path, const std::string& name,
                                             const std::string& password) {
#if defined(_WIN32)
  (void)path, (void)name, (void)password;
  return std::nullopt;
#else
  // The bytes come back through a file beside the archive, removed once it has been read.
  const std::string out = path + ".decrypted";
  const std::string command =
      "python3 -c 'import sys, zipfile; "
      "open(sys.argv[4], \"wb\").write(zipfile.ZipFile(sys.argv[1])"
      ".read(sys.argv[2], pwd=sys.argv[3].encode()))' '" +
      path + "' '" + name + "' '" + password + "' '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::string bytes = readFile(out);
  std::remove(out.c_str());
  return bytes;
#endif
}

namespace {

// `ok` is only ever set to false here, so one failure lasts through later calls. With `raw` the
// packed bytes are returned as they are.
std::string readCurrent(unzFile zip, bool raw, bool& ok) {
  std::string bytes;
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(zip, &method, &level, raw ? 1 : 0) != UNZ_OK) {
    ok = false;
    return bytes;
  }
  char chunk[4096];
  for (int got; (got = unzReadCurrentFile(zip, chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      ok = false;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // a CRC that does not match
  return bytes;
}

}  // namespace

std::vector<ReadEntry> readZip(const std::string& path) {
  std::vector<ReadEntry> entries;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return entries;
  bool ok = true;
  for (int step = unzGoToFirstFile(zip); step == UNZ_OK && ok; step = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    // Zero-filled, and one byte is held back in the call below, so that a name too long for it
    // still ends in a null.
    char name[1024] = {};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    ReadEntry entry;
    entry.name = name;
    entry.method = static_cast<int>(info.compression_method);
    entry.crc = info.crc;
    entry.utf8Name = (info.flag & 0x800) != 0;
    // The entry is opened twice, once to unpack it and once for its packed bytes.
    entry.bytes = readCurrent(zip, false, ok);
    entry.raw = readCurrent(zip, true, ok);
    entries.push_back(std::move(entry));
  }
  unzClose(zip);
  // A failure drops the entries already read, so a partial list is not mistaken for the archive.
  if (!ok) entries.clear();
  return entries;
}

}  // namespace notavo::testing
