// The bytes of a zip archive's entry as a source of score bytes: read
// through minizip, or from the entry's stored bytes, inflated here, where
// minizip did not take its sizes.
#ifndef NOTAVO_IO_ZIP_SOURCES_H_
#define NOTAVO_IO_ZIP_SOURCES_H_

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/score_reader.h"
#include "io/zip_records.h"

namespace notavo {

// The decompressed entry just opened, `size` bytes, as a source of score
// bytes. (The size is its record's, read past minizip's ZIP64 slip: minizip
// would read a stored entry on into the bytes behind it.)
class EntrySource : public ByteSource {
 public:
  EntrySource(unzFile archive, std::uint64_t size) : archive_(archive), size_(size), left_(size) {}
  std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) override;
  bool rewind() override;

 private:
  unzFile archive_;
  std::uint64_t size_, left_;
};

// An entry read from its stored bytes, stored or deflated, inflated here with
// zlib: for the entries whose sizes minizip did not take, which it would read
// on past their end.
class RecordSource : public ByteSource {
 public:
  // The entry `entry`, whose stored bytes start at `offset` of `file`.
  RecordSource(std::unique_ptr<OpenFile> file, std::uint64_t offset, const ZipEntry& entry);
  ~RecordSource() override;
  RecordSource(const RecordSource&) = delete;
  RecordSource& operator=(const RecordSource&) = delete;

  std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) override;
  bool rewind() override;

 private:
  // Reads from the first stored byte again.
  void start();

  std::unique_ptr<OpenFile> file_;
  std::uint64_t offset_, compressed_;
  bool deflated_;
  z_stream stream_{};
  std::vector<char> input_ = std::vector<char>(kCopyChunk);
  std::uint64_t read_ = 0;  // compressed bytes read
  bool ended_ = false;
};

}  // namespace notavo

#endif  // NOTAVO_IO_ZIP_SOURCES_H_
