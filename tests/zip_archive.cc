#include "zip_archive.h"

#include <unzip.h>
#include <zip.h>

namespace notavo::testing {

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    info.dosDate = 0x5A8C6000;  // a day in 2025
    zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_BEST_COMPRESSION, 0,
                            -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                            entry.utf8Name ? 0x800 : 0, 0);
    zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

namespace {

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
    char name[1024] = {};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    ReadEntry entry;
    entry.name = name;
    entry.method = static_cast<int>(info.compression_method);
    entry.crc = info.crc;
    entry.utf8Name = (info.flag & 0x800) != 0;
    entry.bytes = readCurrent(zip, false, ok);
    entry.raw = readCurrent(zip, true, ok);
    entries.push_back(std::move(entry));
  }
  unzClose(zip);
  if (!ok) entries.clear();
  return entries;
}

}  // namespace notavo::testing
