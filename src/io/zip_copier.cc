/*
 * Moves entries from an archive read through minizip into one written through it, going around
 * minizip where it cannot handle an entry. The calls act on the input's current entry, which the
 * caller selects through input(). An entry is copied raw, stored anew, or started, fed through
 * write() and closed, one at a time. What minizip would record differently is noted in
 * otherMethods_ and described_, and finishOutput patches it into the closed file. Failures name
 * the input or the output, depending on which side failed.
 */
#include "io/zip_copier.h"

#include <array>
#include <cerrno>
#include <utility>

#include "io/file_system.h"
#include "io/messages.h"
#include "io/zip_sources.h"

namespace notavo {

ZipCopier::~ZipCopier() { abandonOutput(); }

FileFailure ZipCopier::writeFailure(int error) const {
  return outputFailure(zipError(messages::kCannotWriteArchive, error));
}

// An archive with no entries opens well in minizip, so the count is checked separately. If the
// count itself cannot be had, the archive is still accepted.
std::optional<FileFailure> ZipCopier::openInputArchive() {
  in_ = openInput(inputName_);
  if (!in_) return inputFailure(std::string(messages::kNotAZipArchive));
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(in_.get(), &global) == UNZ_OK && global.number_entry == 0) {
    return inputFailure(std::string(messages::kNoEntries));
  }
  return std::nullopt;
}

// On failure `entry` is left as it was.
std::optional<FileFailure> ZipCopier::currentEntryOf(ZipEntry& entry) {
  std::optional<ZipEntry> current = currentEntry(in_.get());
  if (!current) return inputFailure(std::string(messages::kDamagedArchive));
  entry = std::move(*current);
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::openSource(const ZipEntry& entry,
                                                 std::unique_ptr<ByteSource>& source,
                                                 std::string* localExtraOut) {
  // The usual way: the source reads through in_, so the entry has to stay open and current until
  // closeSource.
  if (!entry.sizesFromBlock) {
    if (int error = unzOpenCurrentFile(in_.get()); error != UNZ_OK) {
      return inputFailure(zipError(messages::kDamagedArchive, error));
    }
    if (localExtraOut != nullptr) *localExtraOut = localExtra(in_.get());
    source = std::make_unique<EntrySource>(in_.get(), entry.info.uncompressed_size);
    return std::nullopt;
  }
  // This source owns a file handle of its own and leaves minizip's entry unopened, which is why
  // closeSource has nothing to do for such an entry. The offset of the central record leads to the
  // stored bytes.
  auto file = std::make_unique<OpenFile>(openForReading(inputName_));
  if (file->fd() < 0) return inputFailure(systemReason());
  const std::optional<StoredData> data = storedDataOf(file->fd(), unzGetOffset64(in_.get()), entry);
  if (!data) return inputFailure(std::string(messages::kDamagedArchive));
  if (localExtraOut != nullptr) *localExtraOut = withoutZip64(data->localExtra);
  source = std::make_unique<RecordSource>(std::move(file), data->offset, entry);
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::closeSource(const ZipEntry& entry) {
  if (entry.sizesFromBlock) return std::nullopt;
  // minizip compares the CRC on closing, once the entry has been read to its end, so damage in the
  // data may show only here.
  if (int error = unzCloseCurrentFile(in_.get()); error != UNZ_OK) {
    return inputFailure(zipError(messages::kDamagedArchive, error));
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::readText(std::string_view what, std::size_t most,
                                               std::string& text) {
  const std::optional<ZipEntry> entry = currentEntry(in_.get());
  if (!entry) return inputFailure(std::string(messages::kDamagedArchive));
  if (auto reason = unreadable(*entry, what)) return inputFailure(*reason);
  std::unique_ptr<ByteSource> source;
  if (auto failure = openSource(*entry, source)) return failure;
  ScoreReader reader;
  std::optional<std::string> reason = reader.open(std::move(source));
  std::span<char> piece;
  ScoreReader::Result result = ScoreReader::Result::kEnd;
  // The limit counts what `text` already holds. With `most` at 10 and an empty text, two pieces of
  // 6 bytes add 6 and then 4. The size is tested first, so no piece is read once the text is full.
  while (!reason && text.size() < most &&
         (result = reader.next(piece)) == ScoreReader::Result::kPiece) {
    text.append(piece.data(), std::min(piece.size(), most - text.size()));
  }
  if (result == ScoreReader::Result::kError) reason = reader.error();
  // The reader is closed before the entry, since its source may still be reading from that entry.
  reader.close();
  if (!entry->sizesFromBlock) unzCloseCurrentFile(in_.get());
  if (reason) return inputFailure(*reason);
  return std::nullopt;
}

// Forgets the notes on an earlier archive's entries, which would otherwise be looked for in this
// one. An archive still open in out_ is not closed here: finish or abandon it first.
std::optional<FileFailure> ZipCopier::openOutputArchive(const std::string& outputName,
                                                        const std::string& path) {
  outputName_ = outputName;
  outputPath_ = path;
  otherMethods_.clear();
  described_.clear();
  // Cleared so that an error left by some earlier call is not given as the reason when minizip
  // fails without setting one.
  errno = 0;
  out_ = openOutput(outputPath_);
  if (out_ == nullptr) {
    return outputFailure(errno != 0 ? systemReason() : std::string(messages::kCannotWriteArchive));
  }
  return std::nullopt;
}

// `size` must be counted as the input was opened: compressed bytes for a raw copy, uncompressed
// bytes for storeUncompressed.
std::optional<FileFailure> ZipCopier::copyEntryBytes(std::uint64_t size) {
  for (std::uint64_t left = size; left > 0;) {
    const auto asked = static_cast<unsigned>(std::min<std::uint64_t>(left, chunk_.size()));
    const int got = unzReadCurrentFile(in_.get(), chunk_.data(), asked);
    if (got < 0) return inputFailure(zipError(messages::kDamagedArchive, got));
    if (got == 0) break;
    if (int error = zipWriteInFileInZip(out_, chunk_.data(), static_cast<unsigned>(got));
        error != ZIP_OK) {
      return writeFailure(error);
    }
    left -= static_cast<std::uint64_t>(got);
  }
  return std::nullopt;
}

// Methods 0 and deflate go through minizip unless the sizes came from the ZIP64 block; the rest go
// by their records.
std::optional<FileFailure> ZipCopier::copyStored(const ZipEntry& entry) {
  if ((entry.info.compression_method != 0 && entry.info.compression_method != Z_DEFLATED) ||
      entry.sizesFromBlock) {
    return copyByRecords(entry);
  }
  int method = 0, level = 0;
  // The last argument asks for raw reading: the bytes come out still compressed, and still
  // encrypted where they were, so no password is needed.
  if (int error = unzOpenCurrentFile2(in_.get(), &method, &level, 1); error != UNZ_OK) {
    return inputFailure(zipError(messages::kDamagedArchive, error));
  }
  if (auto failure = startRawEntry(entry, localExtra(in_.get()), method, level)) return failure;
  if (auto failure = copyEntryBytes(entry.info.compressed_size)) return failure;
  unzCloseCurrentFile(in_.get());
  // The descriptor goes out as entry data, so it has to follow the last copied byte and come
  // before the entry is closed.
  if (auto failure = writeDescriptor(entry)) return failure;
  return closeRawEntry(entry);
}

std::optional<FileFailure> ZipCopier::startRawEntry(const ZipEntry& entry, const std::string& local,
                                                    int method, int level) {
  // Either size reaching the limit is enough. writeDescriptor makes the same test, and the two
  // must agree, or the descriptor's width would not match the header.
  const bool zip64 =
      entry.info.uncompressed_size >= kZip64Size || entry.info.compressed_size >= kZip64Size;
  // Bytes copied as stored need no data descriptor behind them; but an
  // encrypted entry keeps the flag, by which a reader knows that its password
  // is checked against its time rather than its CRC.
  const unsigned long flags = (entry.info.flag & kEncryptedFlag) != 0
                                  ? entry.info.flag
                                  : entry.info.flag & ~kDataDescriptorFlag;
  if (int error = startEntry(out_, entry, local, method, level, true, flags, zip64);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::closeRawEntry(const ZipEntry& entry) {
  // minizip has seen only the stored bytes here, so it cannot work out the uncompressed size and
  // CRC; both are taken from the input's record.
  if (int error = zipCloseFileInZipRaw64(out_, entry.info.uncompressed_size, entry.info.crc);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::copyByRecords(const ZipEntry& entry) {
  OpenFile input(openForReading(inputName_));
  if (input.fd() < 0) return inputFailure(systemReason());
  const std::optional<StoredData> data = storedDataOf(input.fd(), unzGetOffset64(in_.get()), entry);
  if (!data) return inputFailure(std::string(messages::kDamagedArchive));
  const unsigned long method = entry.info.compression_method;
  // An entry of method 12, say, is started as method 0 while its bytes are copied unchanged. Until
  // putBackRecords restores the 12, the archive describes that entry wrongly.
  const bool written = method == 0 || method == Z_DEFLATED;
  if (auto failure = startRawEntry(entry, withoutZip64(data->localExtra),
                                   written ? static_cast<int>(method) : 0, 0)) {
    return failure;
  }
  std::uint64_t at = data->offset;
  for (std::uint64_t left = entry.info.compressed_size; left > 0;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_.size()));
    // Each piece has to be read whole: stored data that ends before the recorded compressed size
    // means a damaged archive.
    if (!readAt(input.fd(), at, chunk_.data(), piece)) {
      return inputFailure(std::string(messages::kDamagedArchive));
    }
    if (int error = zipWriteInFileInZip(out_, chunk_.data(), static_cast<unsigned>(piece));
        error != ZIP_OK) {
      return writeFailure(error);
    }
    at += piece;
    left -= piece;
  }
  if (auto failure = writeDescriptor(entry)) return failure;
  if (auto failure = closeRawEntry(entry)) return failure;
  if (!written) otherMethods_.push_back(OtherMethod{entry.name, method, entry.info.version_needed});
  return std::nullopt;
}

std::optional<FileFailure> ZipCopier::writeDescriptor(const ZipEntry& entry) {
  const unsigned long flags = entry.info.flag;
  // Other entries need none, because startRawEntry has cleared the flag that announces a
  // descriptor.
  if ((flags & kEncryptedFlag) == 0 || (flags & kDataDescriptorFlag) == 0) return std::nullopt;
  // The ZIP64 form, with sizes of eight bytes, behind an entry whose local
  // header has a ZIP64 block (as startRawEntry writes it for such sizes).
  const bool zip64 =
      entry.info.compressed_size >= kZip64Size || entry.info.uncompressed_size >= kZip64Size;
  // Signature and CRC take 8 bytes, then come two sizes: 16 bytes in all with 4-byte sizes, 24
  // with 8-byte ones.
  const int width = zip64 ? 8 : 4;
  std::array<char, 24> descriptor{};
  putNumber(descriptor.data(), 4, 0x08074b50);
  putNumber(descriptor.data() + 4, 4, entry.info.crc);
  putNumber(descriptor.data() + 8, width, entry.info.compressed_size);
  putNumber(descriptor.data() + 8 + width, width, entry.info.uncompressed_size);
  const std::string_view bytes(descriptor.data(), static_cast<std::size_t>(8 + 2 * width));
  if (auto failure = write(bytes)) return failure;
  // minizip counts the descriptor as data, so 1000 compressed bytes with a 16-byte descriptor are
  // recorded as 1016. The true 1000 is kept here for putBackRecords.
  described_.push_back(Described{entry.name, entry.info.compressed_size});
  return std::nullopt;
}

namespace {

// Where the entry `name` of the written archive `written` (open for update
// as `fd`) has its central record and its local header, and the record's
// extra field; nothing when either cannot be found.
struct Records {
  std::uint64_t central, local;
  std::string centralExtra;
};
// The name is matched with case. The lookup also makes the entry current in `written`, which the
// calls after it depend on.
std::optional<Records> recordsOf(unzFile written, int fd, const std::string& name) {
  if (unzLocateFile(written, name.c_str(), 1) != UNZ_OK) return std::nullopt;
  std::optional<ZipEntry> entry = currentEntry(written);
  if (!entry) return std::nullopt;
  const std::uint64_t record = unzGetOffset64(written);
  const std::optional<std::uint64_t> local = localHeaderOf(fd, record, entry->extra);
  if (!local) return std::nullopt;
  return Records{record, *local, std::move(entry->extra)};
}

}  // namespace

// Runs only after zipClose, since the central records are not in the file before that. The patches
// overwrite fields in place and move nothing, so offsets found for one entry stay right for the
// next. An encrypted entry with another method can be in both lists; different fields are changed
// for each.
std::optional<FileFailure> ZipCopier::putBackRecords() {
  if (otherMethods_.empty() && described_.empty()) return std::nullopt;
  InputArchive written = openInput(outputPath_);
  OpenFile output(openForUpdate(outputPath_));
  const int fd = output.fd();
  const auto cannot = [&] { return outputFailure(std::string(messages::kCannotWriteArchive)); };
  if (!written || fd < 0) return cannot();
  for (const OtherMethod& other : otherMethods_) {
    const auto records = recordsOf(written.get(), fd, other.name);
    if (!records) return cannot();
    const std::uint64_t record = records->central, local = records->local;
    // The version needed and the method, in the central record and the local
    // header alike.
    std::array<char, 2> version{}, method{};
    putNumber(version.data(), 2, other.versionNeeded);
    putNumber(method.data(), 2, other.method);
    // The central record has two more bytes ahead of these fields than the local header, hence 6
    // and 10 against 4 and 8.
    if (!writeAt(fd, record + 6, version.data(), 2) ||
        !writeAt(fd, record + 10, method.data(), 2) || !writeAt(fd, local + 4, version.data(), 2) ||
        !writeAt(fd, local + 8, method.data(), 2)) {
      return outputFailure(systemReason());
    }
  }
  for (const Described& described : described_) {
    const auto records = recordsOf(written.get(), fd, described.name);
    if (!records) return cannot();
    // The compressed size, without the descriptor, in both records.
    if (!putCompressedSize(fd, records->central, records->centralExtra, records->local,
                           described.compressedSize)) {
      return cannot();
    }
  }
  if (!output.close()) return outputFailure(systemReason());
  return std::nullopt;
}

// Reads through minizip's decompression and has no way round it as openSource has, so minizip must
// be able to open the entry. The input's local extra field is not carried over, and of its flags
// only the one for UTF-8 names is.
std::optional<FileFailure> ZipCopier::storeUncompressed(const ZipEntry& entry) {
  if (int error = unzOpenCurrentFile(in_.get()); error != UNZ_OK) {
    return inputFailure(zipError(messages::kDamagedArchive, error));
  }
  if (int error = startEntry(out_, entry, std::string(), 0, 0, false,
                             entry.info.flag & kUtf8NameFlag, false);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  if (auto failure = copyEntryBytes(entry.info.uncompressed_size)) return failure;
  if (int error = unzCloseCurrentFile(in_.get()); error != UNZ_OK) {
    return inputFailure(zipError(messages::kDamagedArchive, error));
  }
  return closeEntry();
}

// `zip64` has to be decided before the size is known for certain, because the local header is
// written first and needs room for the larger sizes.
std::optional<FileFailure> ZipCopier::startCompressed(const ZipEntry& entry,
                                                      const std::string& local, bool zip64) {
  if (int error = startEntry(out_, entry, local, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false,
                             entry.info.flag & kUtf8NameFlag, zip64);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

// minizip takes the length as an unsigned int, so one call's bytes must fit in that; larger data
// has to come in pieces.
std::optional<FileFailure> ZipCopier::write(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  if (int error = zipWriteInFileInZip(out_, bytes.data(), static_cast<unsigned>(bytes.size()));
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

// For entries minizip compressed or stored itself: it has counted the sizes and the CRC on the
// way, unlike in closeRawEntry.
std::optional<FileFailure> ZipCopier::closeEntry() {
  if (int error = zipCloseFileInZip(out_); error != ZIP_OK) return writeFailure(error);
  return std::nullopt;
}

// The comment is read from the input, so closeInput must not come before this.
std::optional<FileFailure> ZipCopier::finishOutput() {
  unz_global_info64 global{};
  std::string comment;
  if (unzGetGlobalInfo64(in_.get(), &global) == UNZ_OK && global.size_comment > 0) {
    comment.resize(global.size_comment);
    // The extra byte is for the terminating zero, which lands on the string's own terminator. A
    // negative result, an error, leaves the comment empty.
    const int got = unzGetGlobalComment(in_.get(), comment.data(), global.size_comment + 1);
    comment.resize(static_cast<std::size_t>(std::max(got, 0)));
  }
  const int closed = zipClose(out_, comment.empty() ? nullptr : comment.c_str());
  // zipClose releases the handle even when it fails, so it is forgotten before the result is
  // looked at; otherwise the destructor would close it again.
  out_ = nullptr;
  if (closed != ZIP_OK) return writeFailure(closed);
  return putBackRecords();
}

// Does nothing when no archive is open, so it can follow finishOutput or be called twice. The file
// stays on disk, for the caller to remove.
void ZipCopier::abandonOutput() {
  if (out_ != nullptr) zipClose(out_, nullptr);
  out_ = nullptr;
}

}  // namespace notavo
