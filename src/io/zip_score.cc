#include "io/zip_score.h"

#include <unzip.h>
#include <zip.h>
#if defined(_WIN32)
#include <iowin32.h>
#endif

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "io/file_system.h"
#include "io/messages.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

constexpr std::string_view kContainer = "META-INF/container.xml";
constexpr std::string_view kMimetype = "mimetype";
// A container names a root file in a few hundred bytes.
constexpr std::size_t kLongestContainer = std::size_t{1} << 20;
constexpr std::size_t kCopyChunk = std::size_t{64} << 10;
constexpr std::uint64_t kZip64Size = 0xFFFFFFFFu;
constexpr short kZip64ExtraBlock = 0x0001;
// General purpose flags: a data descriptor follows the data; the name is in
// UTF-8.
constexpr unsigned long kEncryptedFlag = 0x0001;
constexpr unsigned long kDataDescriptorFlag = 0x0008;
constexpr unsigned long kUtf8NameFlag = 0x0800;
// The method number of AES encryption (WinZip's), which stands where the
// method would.
constexpr unsigned long kAesMethod = 99;
// What a score inside must start with, once a byte order mark and blanks are
// passed over.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string zipError(std::string_view what, int error) {
  std::string reason(what);
  if (error == UNZ_ERRNO && errno != 0) return reason + ": " + systemReason();
  return reason + " (zip error " + std::to_string(error) + ")";
}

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
  if (local != 0xFFFFFFFF) return local;
  // In the ZIP64 block, behind the sizes that are there too.
  for (std::size_t at = 0; at + 4 <= centralExtra.size();) {
    const std::uint64_t id = numberAt(centralExtra.data() + at, 2);
    // Two bytes: a size_t holds it anywhere.
    const auto size = static_cast<std::size_t>(numberAt(centralExtra.data() + at + 2, 2));
    if (id == 1) {
      std::size_t field = at + 4;
      if (numberAt(central.data() + 24, 4) == 0xFFFFFFFF) field += 8;
      if (numberAt(central.data() + 20, 4) == 0xFFFFFFFF) field += 8;
      if (field + 8 > at + 4 + size || field + 8 > centralExtra.size()) return std::nullopt;
      return numberAt(centralExtra.data() + field, 8);
    }
    at += 4 + size;
  }
  return std::nullopt;
}

// The archive being read, and the one being written.
struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using InputArchive = std::unique_ptr<void, ArchiveCloser>;

InputArchive openInput(const std::string& path) {
#if defined(_WIN32)
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return InputArchive(unzOpen2_64(widePath(path).c_str(), &functions));
#else
  return InputArchive(unzOpen64(path.c_str()));
#endif
}

zipFile openOutput(const std::string& path) {
#if defined(_WIN32)
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return zipOpen2_64(widePath(path).c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
#else
  return zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
#endif
}

// What the central directory says of the current entry.
struct Entry {
  unz_file_info64 info{};
  std::string name;
  std::string extra;  // the central directory's extra field
  std::string comment;
  bool sizesFromBlock = false;  // minizip did not take them (see takeZip64Sizes)
};

// minizip as Debian builds it for 64-bit systems takes no size from a ZIP64
// block (it compares them with a sentinel of the width of a long): the sizes
// a record leaves to its block are read from the block here.
void takeZip64Sizes(Entry& entry) {
  constexpr std::uint64_t kLeftToBlock = 0xFFFFFFFF;
  const bool uncompressed = entry.info.uncompressed_size == kLeftToBlock;
  const bool compressed = entry.info.compressed_size == kLeftToBlock;
  if (!uncompressed && !compressed) return;
  const std::string& extra = entry.extra;
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const auto size = static_cast<std::size_t>(numberAt(extra.data() + at + 2, 2));
    const std::size_t end = std::min(extra.size(), at + 4 + size);
    if (numberAt(extra.data() + at, 2) == 1) {
      std::size_t field = at + 4;
      if (uncompressed && field + 8 <= end) {
        entry.info.uncompressed_size = numberAt(extra.data() + field, 8);
        field += 8;
      }
      if (compressed && field + 8 <= end) {
        entry.info.compressed_size = numberAt(extra.data() + field, 8);
      }
      entry.sizesFromBlock = true;
      return;
    }
    at += 4 + size;
  }
}

std::optional<Entry> currentEntry(unzFile archive) {
  Entry entry;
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
std::optional<std::string> unreadable(const Entry& entry, std::string_view what) {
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

zip_fileinfo fileInfoOf(const Entry& entry) {
  zip_fileinfo info{};
  info.dosDate = entry.info.dosDate;
  info.internal_fa = entry.info.internal_fa;
  info.external_fa = entry.info.external_fa;
  return info;
}

// Starts `entry` in the output: `raw` for bytes copied as stored.
int startEntry(zipFile out, const Entry& entry, const std::string& local, int method, int level,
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

// The decompressed entry just opened, `size` bytes, as a source of score
// bytes. (The size is its record's, read past minizip's ZIP64 slip: minizip
// would read a stored entry on into the bytes behind it.)
class EntrySource : public ByteSource {
 public:
  EntrySource(unzFile archive, std::uint64_t size) : archive_(archive), size_(size), left_(size) {}
  std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) override {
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
  bool rewind() override {
    unzCloseCurrentFile(archive_);
    left_ = size_;
    return unzOpenCurrentFile(archive_) == UNZ_OK;
  }

 private:
  unzFile archive_;
  std::uint64_t size_, left_;
};

// Where the stored bytes of an entry stand in the archive's file, found
// through its central directory record (at `record`) and its local header,
// and its local extra field.
struct StoredData {
  std::uint64_t offset = 0;
  std::string localExtra;
};
std::optional<StoredData> storedDataOf(int fd, std::uint64_t record, const Entry& entry) {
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

// An entry read from its stored bytes, stored or deflated, inflated here with
// zlib: for the entries whose sizes minizip did not take, which it would read
// on past their end.
class RecordSource : public ByteSource {
 public:
  RecordSource(std::unique_ptr<OpenFile> file, std::uint64_t offset, const Entry& entry)
      : file_(std::move(file)),
        offset_(offset),
        compressed_(entry.info.compressed_size),
        deflated_(entry.info.compression_method == Z_DEFLATED) {
    start();
  }
  ~RecordSource() override {
    if (deflated_) inflateEnd(&stream_);
  }
  RecordSource(const RecordSource&) = delete;
  RecordSource& operator=(const RecordSource&) = delete;

  std::optional<std::size_t> read(char* buffer, std::size_t count, std::string& error) override {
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
    return std::min<std::size_t>(count, 1 << 30) - stream_.avail_out;
  }
  bool rewind() override {
    if (deflated_) inflateEnd(&stream_);
    start();
    return true;
  }

 private:
  void start() {
    read_ = 0;
    ended_ = false;
    if (!deflated_) return;
    stream_ = z_stream{};
    inflateInit2(&stream_, -MAX_WBITS);  // the raw deflate of a zip entry
  }

  std::unique_ptr<OpenFile> file_;
  std::uint64_t offset_, compressed_;
  bool deflated_;
  z_stream stream_{};
  std::vector<char> input_ = std::vector<char>(kCopyChunk);
  std::uint64_t read_ = 0;  // compressed bytes read
  bool ended_ = false;
};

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
  std::optional<FileFailure> openSource(const Entry& entry, std::unique_ptr<ByteSource>& source,
                                        std::string* localExtra = nullptr);
  // Lets the entry opened so go.
  std::optional<FileFailure> closeSource(const Entry& entry);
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
  std::optional<FileFailure> copyStored(const Entry& entry);
  // Starts `entry` in the output for its bytes as stored, with its local
  // extra field `local`, and closes it once they are written.
  std::optional<FileFailure> startRawEntry(const Entry& entry, const std::string& local, int method,
                                           int level);
  std::optional<FileFailure> closeRawEntry(const Entry& entry);
  // The same for an entry minizip cannot read (compressed with a method it
  // will not open, or with sizes it did not take): its bytes found through
  // its records and copied as they are; a method minizip will not write is
  // written as stored and put back in the output's records once they are
  // written.
  std::optional<FileFailure> copyByRecords(const Entry& entry);
  std::optional<FileFailure> putBackMethods();
  std::optional<FileFailure> storeUncompressed(const Entry& entry);
  std::optional<FileFailure> rewriteRoot(const Entry& entry, const TextRewrite& rewrite);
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

std::optional<FileFailure> ZipScore::openSource(const Entry& entry,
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

std::optional<FileFailure> ZipScore::closeSource(const Entry& entry) {
  if (entry.sizesFromBlock) return std::nullopt;
  if (int error = unzCloseCurrentFile(in_.get()); error != UNZ_OK) {
    return failure(zipError(messages::kDamagedArchive, error));
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::readText(std::string_view what, std::size_t most,
                                              std::string& text) {
  const std::optional<Entry> entry = currentEntry(in_.get());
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

std::optional<FileFailure> ZipScore::copyStored(const Entry& entry) {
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

std::optional<FileFailure> ZipScore::startRawEntry(const Entry& entry, const std::string& local,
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

std::optional<FileFailure> ZipScore::closeRawEntry(const Entry& entry) {
  if (int error = zipCloseFileInZipRaw64(out_, entry.info.uncompressed_size, entry.info.crc);
      error != ZIP_OK) {
    return writeFailure(error);
  }
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::copyByRecords(const Entry& entry) {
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
    const std::optional<Entry> entry = currentEntry(written.get());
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

std::optional<FileFailure> ZipScore::storeUncompressed(const Entry& entry) {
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

std::optional<FileFailure> ZipScore::rewriteRoot(const Entry& entry, const TextRewrite& rewrite) {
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
  const std::optional<Entry> root = currentEntry(in_.get());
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
    const std::optional<Entry> entry = currentEntry(in_.get());
    if (!entry) return failure(std::string(messages::kDamagedArchive));
    if (auto failure =
            entry->info.compression_method == 0 ? copyStored(*entry) : storeUncompressed(*entry)) {
      return failure;
    }
  }
  int step = unzGoToFirstFile(in_.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(in_.get())) {
    const std::optional<Entry> entry = currentEntry(in_.get());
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
