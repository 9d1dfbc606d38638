// Small zip archives for the tests of compressed scores, made and read with
// minizip.
#ifndef NOTAVO_TESTS_ZIP_ARCHIVE_H_
#define NOTAVO_TESTS_ZIP_ARCHIVE_H_

#include <optional>
#include <string>
#include <vector>

namespace notavo::testing {

struct ZipEntry {
  std::string name;
  std::string bytes;      // as the entry reads
  bool stored = false;    // else deflated
  bool utf8Name = false;  // the flag that says the name is UTF-8
  // The method number its headers then say, when another than the one it
  // was written with (the bytes stay as they were written).
  int methodSaid = -1;
};

// Writes an archive of the entries, in order.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Makes the archive `archive` in `folder` with Info-ZIP's zip from the files
// `names` there, encrypted with `password` where it is not empty (zip then
// sets the data-descriptor flag and checks the password against the time);
// false when there is no zip here. (minizip's own encryption is not read by
// other tools.)
bool zipWithInfoZip(const std::string& folder, const std::string& archive,
                    const std::vector<std::string>& names, const std::string& password = "");

// The entry `name` of the archive at `path` decrypted with `password` by
// Python's zipfile, an independent reader that checks the password as the
// format says; nothing when it cannot (or there is no python3).
std::optional<std::string> decryptedByPython(const std::string& path, const std::string& name,
                                             const std::string& password);

struct ReadEntry {
  std::string name;
  std::string bytes;  // decompressed
  std::string raw;    // as stored in the archive
  int method = 0;     // 0 stored, 8 deflated
  unsigned long crc = 0;
  bool utf8Name = false;
};

// Every entry of the archive, in order, each checked against its CRC;
// empty when the archive cannot be read.
std::vector<ReadEntry> readZip(const std::string& path);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_ZIP_ARCHIVE_H_
