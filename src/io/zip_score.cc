#include "io/zip_score.h"

#include <unzip.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "io/file_system.h"
#include "io/messages.h"
#include "io/zip_records.h"
#include "io/zip_sources.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kContainer = "META-INF/container.xml";
constexpr std::string_view kMimetype = "mimetype";
// A container names a root file in a few hundred bytes.
constexpr std::size_t kLongestContainer = std::size_t{1} << 20;
// What a score inside must start with, once a byte order mark and blanks are
// passed over.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

class ZipScore : public ScoreContainer {
 public:
  ZipScore(const std::string& name, std::optional<unsigned> permissions)
      : inputName_(name), permissions_(permissions) {}

  std::optional<FileFailure> look(const TextLook& look) override;
  std::optional<FileFailure> rewrite(const std::string& outputName, ScoreWriter& writer,
                                     const TextRewrite& rewrite) override;

 private:
  FileFailure failure(std::string reason) const {
    return FileFailure{inputName_, std::move(reason)};
  }
  FileFailure writeFailure(int error) const {
    return FileFailure{outputName_, zipError(messages::kCannotWriteArchive, error)};
  }
  // Opens the current entry, `entry`, for reading its text: through minizip,
  // or from its stored bytes where minizip did not take its sizes; its local
  // extra field into `localExtra`, where given.
  std::optional<FileFailure> openSource(const ZipEntry& entry, std::unique_ptr<ByteSource>& source,
                                        std::string* localExtra = nullptr);
  // Lets the entry opened so go.
  std::optional<FileFailure> closeSource(const ZipEntry& entry);
  // Reads the current entry, called `what`, as text: at most `most` bytes,
  // UTF-16 decoded as in a score.
  std::optional<FileFailure> readText(std::string_view what, std::size_t most, std::string& text);
  // The root file its container names.
  std::optional<FileFailure> findRootFile(std::string& root);
  // Opens the input and finds its root file, which becomes the current
  // entry; fails unless it holds a score that can be read.
  std::optional<FileFailure> openRoot();
  // The bytes of the entry open in the input into the entry open in the
  // output.
  std::optional<FileFailure> copyEntryBytes(std::uint64_t size);
  std::optional<FileFailure> copyStored(const ZipEntry& entry);
  // Starts `entry` in the output for its bytes as stored, with its local
  // extra field `local`, and closes it once they are written.
  std::optional<FileFailure> startRawEntry(const ZipEntry& entry, const std::string& local,
                                           int method, int level);
  std::optional<FileFailure> closeRawEntry(const ZipEntry& entry);
  // The same for an entry minizip cannot read (compressed with a method it
  // will not open, or with sizes it did not take): its bytes found through
  // its records and copied as they are; a method minizip will not write is
  // written as stored and put back in the output's records once they are
  // written.
  std::optional<FileFailure> copyByRecords(const ZipEntry& entry);
  std::optional<FileFailure> putBackMethods();
  std::optional<FileFailure> storeUncompressed(const ZipEntry& entry);
  std::optional<FileFailure> rewriteRoot(const ZipEntry& entry, const TextRewrite& rewrite);
  // Writes every entry into out_, which it then closes.
  std::optional<FileFailure> writeEntries(const TextRewrite& rewrite);

  std::string inputName_;
  std::optional<unsigned> permissions_;
  std::string outputName_;
  std::string root_;  // the root file's name
  InputArchive in_;
  zipFile out_ = nullptr;
  std::vector<char> chunk_ = std::vector<char>(kCopyChunk);
  // The entries copied by copyByRecords as stored: their names, methods and the
  // versions needed to extract them.
  struct OtherMethod {
    std::string name;
    unsigned long method, versionNeeded;
  };
  std::vector<OtherMethod> otherMethods_;
  std::string outputPath_;  // the file out_ writes
};

std::optional<FileFailure> ZipScore::openSource(const ZipEntry& entry,
                                                std::unique_ptr<ByteSource>& source,
                                                std::string* localExtraOut) {
  if (!entry.sizesFromBlock) {
    if (int error = unzOpenCurrentFile(in_.get()); error != UNZ_OK) {
      return failure(zipError(messages::kDamagedArchive, error));
    }
    if (localExtraOut != nullptr) *localExtraOut = localExtra(in_.get());
    source = std::make_unique<EntrySource>(in_.get(), entry.info.uncompressed_size);
    return std::nullopt;
  }
  auto file = std::make_unique<OpenFile>(openForReading(inputName_));
  if (file->fd() < 0) return failure(systemReason());
  const std::optional<StoredData> data = storedDataOf(file->fd(), unzGetOffset64(in_.get()), entry);
  if (!data) return failure(std::string(messages::kDamagedArchive));
  if (localExtraOut != nullptr) *localExtraOut = withoutZip64(data->localExtra);
  source = std::make_unique<RecordSource>(std::move(file), data->offset, entry);
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::closeSource(const ZipEntry& entry) {
  if (entry.sizesFromBlock) return std::nullopt;
  if (int error = unzCloseCurrentFile(in_.get()); error != UNZ_OK) {
    return failure(zipError(messages::kDamagedArchive, error));
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::readText(std::string_view what, std::size_t most,
                                              std::string& text) {
  const std::optional<ZipEntry> entry = currentEntry(in_.get());
  if (!entry) return failure(std::string(messages::kDamagedArchive));
  if (auto reason = unreadable(*entry, what)) return failure(*reason);
  std::unique_ptr<ByteSource> source;
  if (auto failure = openSource(*entry, source)) return failure;
  ScoreReader reader;
  std::optional<std::string> reason = reader.open(std::move(source));
  std::span<char> piece;
  ScoreReader::Result result = ScoreReader::Result::kEnd;
  while (!reason && text.size() < most &&
         (result = reader.next(piece)) == ScoreReader::Result::kPiece) {
    text.append(piece.data(), std::min(piece.size(), most - text.size()));
  }
  if (result == ScoreReader::Result::kError) reason = reader.error();
  reader.close();
  if (!entry->sizesFromBlock) unzCloseCurrentFile(in_.get());
  if (reason) return failure(*reason);
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::findRootFile(std::string& root) {
  if (unzLocateFile(in_.get(), std::string(kContainer).c_str(), 1) != UNZ_OK) {
    // Not there, or the directory cannot be read to its end (a zip cut short).
    int step = unzGoToFirstFile(in_.get());
    while (step == UNZ_OK) step = unzGoToNextFile(in_.get());
    if (step != UNZ_END_OF_LIST_OF_FILE) {
      return failure(zipError(messages::kDamagedArchive, step));
    }
    return failure(std::string(messages::kNoContainer));
  }
  std::string container;
  if (auto failure = readText(messages::kTheContainer, kLongestContainer, container)) {
    return failure;
  }
  root = rootFileOf(container).value_or(std::string());
  if (root.empty()) return failure(std::string(messages::kNoRootFile));
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::copyEntryBytes(std::uint64_t size) {
  for (std::uint64_t left = size; left > 0;) {
    const auto asked = static_cast<unsigned>(std::min<std::uint64_t>(left, chunk_.size()));
    const int got = unzReadCurrentFile(in_.get(), chunk_.data(), asked);
    if (got < 0) return failure(zipError(messages::kDamagedArchive, got));
    if (got == 0) break;
    if (int error = zipWriteInFileInZip(out_, chunk_.data(), static_cast<unsigned>(got));
        error != ZIP_OK) {
      return writeFailure(error);
    }
    left -= static_cast<std::uint64_t>(got);
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::copyStored(const ZipEntry& entry) {
  if ((entry.info.compression_method != 0 && entry.info.compression_method != Z_DEFLATED) ||
      entry.sizesFromBlock) {
    return copyByRecords(entry);
  }
  int method = 0, level = 0;
  if (int error = unzOpenCurrentFile2(in_.get(), &method, &level, 1); error != UNZ_OK) {
    return failure(zipError(messages::kDamagedArchive, error));
  }
  if (auto failure = startRawEntry(entry, localExtra(in_.get()), method, level)) return failure;
  if (auto failure = copyEntryBytes(entry.info.compressed_size)) return failure;
  unzCloseCurrentFile(in_.get());
  return closeRawEntry(entry);
}

std::optional<FileFailure> ZipScore::startRawEntry(const ZipEntry& entry, const std::string& local,
                                                   int method, int level) {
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

std::optional<FileFailure> ZipScore::closeRawEntry(const ZipEntry& entry) {
  if (int error = zipCloseFileInZipRaw64(out_, entry.info.uncompressed_size, entry.info.crc);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::copyByRecords(const ZipEntry& entry) {
  OpenFile input(openForReading(inputName_));
  if (input.fd() < 0) return failure(systemReason());
  const std::optional<StoredData> data = storedDataOf(input.fd(), unzGetOffset64(in_.get()), entry);
  if (!data) return failure(std::string(messages::kDamagedArchive));
  const unsigned long method = entry.info.compression_method;
  const bool written = method == 0 || method == Z_DEFLATED;
  if (auto failure = startRawEntry(entry, withoutZip64(data->localExtra),
                                   written ? static_cast<int>(method) : 0, 0)) {
    return failure;
  }
  std::uint64_t at = data->offset;
  for (std::uint64_t left = entry.info.compressed_size; left > 0;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_.size()));
    if (!readAt(input.fd(), at, chunk_.data(), piece)) {
      return failure(std::string(messages::kDamagedArchive));
    }
    if (int error = zipWriteInFileInZip(out_, chunk_.data(), static_cast<unsigned>(piece));
        error != ZIP_OK) {
      return writeFailure(error);
    }
    at += piece;
    left -= piece;
  }
  if (auto failure = closeRawEntry(entry)) return failure;
  if (!written) otherMethods_.push_back(OtherMethod{entry.name, method, entry.info.version_needed});
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::putBackMethods() {
  if (otherMethods_.empty()) return std::nullopt;
  InputArchive written = openInput(outputPath_);
  OpenFile output(openForUpdate(outputPath_));
  const int fd = output.fd();
  const auto cannot = [&] {
    return FileFailure{outputName_, std::string(messages::kCannotWriteArchive)};
  };
  if (!written || fd < 0) return cannot();
  for (const OtherMethod& other : otherMethods_) {
    if (unzLocateFile(written.get(), other.name.c_str(), 1) != UNZ_OK) return cannot();
    const std::optional<ZipEntry> entry = currentEntry(written.get());
    const std::uint64_t record = unzGetOffset64(written.get());
    const std::optional<std::uint64_t> local =
        entry ? localHeaderOf(fd, record, entry->extra) : std::nullopt;
    if (!local) return cannot();
    // The version needed and the method, in the central record and the local
    // header alike.
    std::array<char, 2> version{}, method{};
    putNumber(version.data(), 2, other.versionNeeded);
    putNumber(method.data(), 2, other.method);
    if (!writeAt(fd, record + 6, version.data(), 2) ||
        !writeAt(fd, record + 10, method.data(), 2) ||
        !writeAt(fd, *local + 4, version.data(), 2) || !writeAt(fd, *local + 8, method.data(), 2)) {
      return FileFailure{outputName_, systemReason()};
    }
  }
  if (!output.close()) return FileFailure{outputName_, systemReason()};
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::storeUncompressed(const ZipEntry& entry) {
  if (int error = unzOpenCurrentFile(in_.get()); error != UNZ_OK) {
    return failure(zipError(messages::kDamagedArchive, error));
  }
  if (int error = startEntry(out_, entry, std::string(), 0, 0, false,
                             entry.info.flag & kUtf8NameFlag, false);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  if (auto failure = copyEntryBytes(entry.info.uncompressed_size)) return failure;
  if (int error = unzCloseCurrentFile(in_.get()); error != UNZ_OK) {
    return failure(zipError(messages::kDamagedArchive, error));
  }
  if (int error = zipCloseFileInZip(out_); error != ZIP_OK) return writeFailure(error);
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::rewriteRoot(const ZipEntry& entry,
                                                 const TextRewrite& rewrite) {
  std::unique_ptr<ByteSource> source;
  std::string local;
  if (auto failure = openSource(entry, source, &local)) return failure;
  ScoreReader reader;
  const std::string shown = inputName_ + ":" + entry.name;
  if (auto reason = reader.open(std::move(source))) {
    return FileFailure{shown, *reason};
  }
  // Compressed anew; the transposed score is a little longer than the one
  // read, and may pass the size of a plain zip entry.
  const bool zip64 = entry.info.uncompressed_size >= kZip64Size / 2;
  if (int error = startEntry(out_, entry, local, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false,
                             entry.info.flag & kUtf8NameFlag, zip64);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  const TextEncoding encoding = reader.encoding();
  std::string encoded;
  const auto writeBytes = [&](std::string_view bytes) -> std::optional<FileFailure> {
    if (bytes.empty()) return std::nullopt;
    if (int error = zipWriteInFileInZip(out_, bytes.data(), static_cast<unsigned>(bytes.size()));
        error != ZIP_OK) {
      return writeFailure(error);
    }
    return std::nullopt;
  };
  if (reader.byteOrderMark()) {
    if (auto failure = writeBytes(byteOrderMarkOf(encoding))) return failure;
  }
  if (auto failure =
          rewrite(reader, shown, [&](std::string_view bytes) -> std::optional<FileFailure> {
            const std::optional<std::string_view> inFile = encodedAs(encoding, bytes, encoded);
            if (!inFile) return FileFailure{outputName_, std::string(messages::kNotUtf16Writable)};
            return writeBytes(*inFile);
          })) {
    return failure;
  }
  if (auto failure = closeSource(entry)) return failure;
  if (int error = zipCloseFileInZip(out_); error != ZIP_OK) return writeFailure(error);
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::openRoot() {
  in_ = openInput(inputName_);
  if (!in_) return failure(std::string(messages::kNotAZipArchive));
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(in_.get(), &global) == UNZ_OK && global.number_entry == 0) {
    return failure(std::string(messages::kNoEntries));
  }
  std::string root;
  if (auto failure = findRootFile(root)) return failure;
  if (unzLocateFile(in_.get(), root.c_str(), 1) != UNZ_OK) {
    return failure(std::string(messages::kRootFileMissing) + root);
  }
  if (root.ends_with('/')) return failure(std::string(messages::kRootIsFolder) + root);
  // The start of the score: a byte order mark, blanks, then '<'.
  std::string start;
  if (auto failure = readText(messages::kTheScoreInside, 4096, start)) return failure;
  std::string_view text = start;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  text = trimmed(text);
  if (start.empty()) return failure(std::string(messages::kRootEmpty));
  if (!text.starts_with('<')) return failure(std::string(messages::kRootNotXml));
  root_ = root;
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::look(const TextLook& look) {
  if (auto failure = openRoot()) return failure;
  const std::optional<ZipEntry> root = currentEntry(in_.get());
  if (!root) return failure(std::string(messages::kDamagedArchive));
  std::unique_ptr<ByteSource> source;
  if (auto failure = openSource(*root, source)) return failure;
  ScoreReader reader;
  if (auto reason = reader.open(std::move(source))) {
    return failure(*reason);
  }
  if (auto reason = look(reader)) return failure(*reason);
  reader.close();
  closeSource(*root);
  in_.reset();
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::rewrite(const std::string& outputName, ScoreWriter& writer,
                                             const TextRewrite& rewrite) {
  outputName_ = outputName;
  if (auto failure = openRoot()) return failure;

  // The temporary file, its permissions and its removal are the writer's.
  if (auto failure = writer.create(outputName_, TextEncoding::kBytes, false, permissions_)) {
    return failure;
  }
  if (auto reason = writer.handOver()) return FileFailure{outputName_, *reason};
  errno = 0;
  outputPath_ = writer.temporaryPath();
  otherMethods_.clear();
  out_ = openOutput(outputPath_);
  if (out_ == nullptr) {
    return FileFailure{outputName_,
                       errno != 0 ? systemReason() : std::string(messages::kCannotWriteArchive)};
  }
  std::optional<FileFailure> failure = writeEntries(rewrite);
  if (out_ != nullptr) zipClose(out_, nullptr);
  out_ = nullptr;
  in_.reset();
  return failure;
}

std::optional<FileFailure> ZipScore::writeEntries(const TextRewrite& rewrite) {
  // The mimetype entry first, stored, as the format asks.
  if (unzLocateFile(in_.get(), std::string(kMimetype).c_str(), 1) == UNZ_OK) {
    const std::optional<ZipEntry> entry = currentEntry(in_.get());
    if (!entry) return failure(std::string(messages::kDamagedArchive));
    if (auto failure =
            entry->info.compression_method == 0 ? copyStored(*entry) : storeUncompressed(*entry)) {
      return failure;
    }
  }
  int step = unzGoToFirstFile(in_.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(in_.get())) {
    const std::optional<ZipEntry> entry = currentEntry(in_.get());
    if (!entry) return failure(std::string(messages::kDamagedArchive));
    if (entry->name == kMimetype) continue;
    if (auto failure = entry->name == root_ ? rewriteRoot(*entry, rewrite) : copyStored(*entry)) {
      return failure;
    }
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) return failure(zipError(messages::kDamagedArchive, step));

  unz_global_info64 global{};
  std::string comment;
  if (unzGetGlobalInfo64(in_.get(), &global) == UNZ_OK && global.size_comment > 0) {
    comment.resize(global.size_comment);
    const int got = unzGetGlobalComment(in_.get(), comment.data(), global.size_comment + 1);
    comment.resize(static_cast<std::size_t>(std::max(got, 0)));
  }
  const int closed = zipClose(out_, comment.empty() ? nullptr : comment.c_str());
  out_ = nullptr;
  if (closed != ZIP_OK) return writeFailure(closed);
  return putBackMethods();
}

}  // namespace

std::optional<std::string> rootFileOf(std::string_view container) {
  for (std::size_t at = container.find("<rootfile"); at != std::string_view::npos;
       at = container.find("<rootfile", at + 1)) {
    const std::size_t nameEnd = at + 9;
    if (nameEnd >= container.size()) break;
    const char next = container[nameEnd];
    if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '/' && next != '>') {
      continue;  // <rootfiles>
    }
    const std::size_t end = container.find('>', nameEnd);
    if (end == std::string_view::npos) break;
    if (auto path = attributeOf(container.substr(nameEnd, end - nameEnd), "full-path")) {
      return withEntitiesResolved(path->value);
    }
  }
  return std::nullopt;
}

std::unique_ptr<ScoreContainer> openZipScore(const std::string& name,
                                             std::optional<unsigned> permissions) {
  return std::make_unique<ZipScore>(name, permissions);
}

}  // namespace notavo
