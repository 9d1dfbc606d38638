/*
 * Hands out an entry's decompressed bytes piece by piece, either through minizip's current entry
 * or by reading the file at an offset and inflating where needed. Both count what they have
 * consumed against a known size, so reading stops at the entry's end with a result of 0.
 */
#include "io/zip_sources.h"

#include <algorithm>

#include "io/messages.h"

namespace notavo {

std::optional<std::size_t> EntrySource::read(char* buffer, std::size_t count, std::string& error) {
  // The cap of 1 GiB keeps the count within minizip's unsigned argument and int result. With 10
  // bytes left and room for 4096, 10 are asked for.
  const std::uint64_t asked = std::min<std::uint64_t>({count, left_, std::uint64_t{1} << 30});
  if (asked == 0) return 0;
  const int got = unzReadCurrentFile(archive_, buffer, static_cast<unsigned>(asked));
  if (got < 0) {
    error = zipError(messages::kDamagedArchive, got);
    return std::nullopt;
  }
  left_ -= static_cast<std::uint64_t>(got);
  return static_cast<std::size_t>(got);
}
bool EntrySource::rewind() {
  // Reopening starts the archive's current entry over, so the archive must still stand at this
  // one.
  unzCloseCurrentFile(archive_);
  left_ = size_;
  return unzOpenCurrentFile(archive_) == UNZ_OK;
}

RecordSource::RecordSource(std::unique_ptr<OpenFile> file, std::uint64_t offset,
                           const ZipEntry& entry)
    : file_(std::move(file)),
      offset_(offset),
      compressed_(entry.info.compressed_size),
      deflated_(entry.info.compression_method == Z_DEFLATED) {
  start();
}
RecordSource::~RecordSource() {
  if (deflated_) inflateEnd(&stream_);
}

std::optional<std::size_t> RecordSource::read(char* buffer, std::size_t count, std::string& error) {
  if (!deflated_) {
    const auto asked =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, compressed_ - read_));
    if (asked > 0 && !readAt(file_->fd(), offset_ + read_, buffer, asked)) {
      error = std::string(messages::kDamagedArchive);
      return std::nullopt;
    }
    read_ += asked;
    return asked;
  }
  stream_.next_out = reinterpret_cast<Bytef*>(buffer);
  stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(count, 1 << 30));
  while (stream_.avail_out > 0 && !ended_) {
    if (stream_.avail_in == 0 && read_ < compressed_) {
      const auto piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(input_.size(), compressed_ - read_));
      if (!readAt(file_->fd(), offset_ + read_, input_.data(), piece)) {
        error = std::string(messages::kDamagedArchive);
        return std::nullopt;
      }
      read_ += piece;
      stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
      stream_.avail_in = static_cast<uInt>(piece);
    }
    // Z_BUF_ERROR with the input used up but stored bytes left is no failure: the next turn loads
    // another piece.
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result != Z_OK &&
               !(result == Z_BUF_ERROR && stream_.avail_in == 0 && read_ < compressed_)) {
      error = zipError(messages::kDamagedArchive, result);
      return std::nullopt;
    } else if (result == Z_BUF_ERROR && read_ >= compressed_) {
      error = std::string(messages::kDamagedArchive);  // the stream ends short
      return std::nullopt;
    }
  }
  // Room offered less room left: 4096 with 1000 unused gives 3096, and 0 once the stream has
  // ended.
  return std::min<std::size_t>(count, 1 << 30) - stream_.avail_out;
}
bool RecordSource::rewind() {
  // Frees zlib's state first, since start() overwrites stream_ and would leak it.
  if (deflated_) inflateEnd(&stream_);
  start();
  return true;
}

void RecordSource::start() {
  read_ = 0;
  ended_ = false;
  if (!deflated_) return;
  stream_ = z_stream{};
  inflateInit2(&stream_, -MAX_WBITS);  // the raw deflate of a zip entry
}

}  // namespace notavo
