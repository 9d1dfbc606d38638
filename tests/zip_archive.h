// Small zip archives for the tests of compressed scores, made and read with
// minizip.
#ifndef NOTAVO_TESTS_ZIP_ARCHIVE_H_
#define NOTAVO_TESTS_ZIP_ARCHIVE_H_

#include <string>
#include <vector>

namespace notavo::testing {

struct ZipEntry {
  std::string name;
  std::string bytes;      // as the entry reads
  bool stored = false;    // else deflated
  bool utf8Name = false;  // the flag that says the name is UTF-8
};

// Writes an archive of the entries, in order.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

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
