// Copies the entries of one zip archive into a new one: each as it is
// stored (any method, encrypted or not), stored anew, or written anew from
// bytes the caller gives. It knows nothing of what the entries hold.
#ifndef NOTAVO_IO_ZIP_COPIER_H_
#define NOTAVO_IO_ZIP_COPIER_H_

#include <unzip.h>
#include <zip.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/score_reader.h"
#include "io/zip_records.h"

namespace notavo {

class ZipCopier {
 public:
  explicit ZipCopier(std::string inputName) : inputName_(std::move(inputName)) {}
  ~ZipCopier();
  ZipCopier(const ZipCopier&) = delete;
  ZipCopier& operator=(const ZipCopier&) = delete;

  // A failure of the input, or of the output, with `reason`.
  FileFailure inputFailure(std::string reason) const {
    return FileFailure{inputName_, std::move(reason)};
  }
  FileFailure outputFailure(std::string reason) const {
    return FileFailure{outputName_, std::move(reason)};
  }

  // Opens the input archive; fails when it is none or holds no entry.
  std::optional<FileFailure> openInputArchive();
  // The input archive, whose current entry the calls below act on.
  unzFile input() const { return in_.get(); }
  // The current entry's record; a failure when it cannot be read.
  std::optional<FileFailure> currentEntryOf(ZipEntry& entry);
  void closeInput() { in_.reset(); }

  // Opens the current entry, `entry`, for reading its bytes: through
  // minizip, or from its stored bytes where minizip did not take its sizes;
  // its local extra field into `localExtra`, where given.
  std::optional<FileFailure> openSource(const ZipEntry& entry, std::unique_ptr<ByteSource>& source,
                                        std::string* localExtra = nullptr);
  // Lets the entry opened so go.
  std::optional<FileFailure> closeSource(const ZipEntry& entry);
  // Reads the current entry, called `what`, as text: at most `most` bytes,
  // UTF-16 decoded as in a score.
  std::optional<FileFailure> readText(std::string_view what, std::size_t most, std::string& text);

  // Starts the new archive at `path`, the file that becomes `outputName`.
  std::optional<FileFailure> openOutputArchive(const std::string& outputName,
                                               const std::string& path);
  // Copies `entry` as it is stored, whatever its method.
  std::optional<FileFailure> copyStored(const ZipEntry& entry);
  // Writes `entry` anew, uncompressed.
  std::optional<FileFailure> storeUncompressed(const ZipEntry& entry);
  // Starts `entry` anew, compressed, with the local extra field `local`; its
  // bytes follow through write(), and closeEntry() ends it.
  std::optional<FileFailure> startCompressed(const ZipEntry& entry, const std::string& local,
                                             bool zip64);
  std::optional<FileFailure> write(std::string_view bytes);
  std::optional<FileFailure> closeEntry();
  // Ends the new archive with the input's comment and closes it; the
  // entries copied with a method minizip will not write get it back.
  std::optional<FileFailure> finishOutput();
  // Closes the new archive, whatever it holds, where it is still open.
  void abandonOutput();

 private:
  FileFailure writeFailure(int error) const;
  // The bytes of the entry open in the input into the entry open in the
  // output.
  std::optional<FileFailure> copyEntryBytes(std::uint64_t size);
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
  // An encrypted entry copied as stored keeps its data descriptor (its
  // password is checked against its time where it has one): the
  // descriptor is written behind its bytes, and its compressed size, which
  // minizip counts with the descriptor, put right once the archive is
  // written.
  std::optional<FileFailure> writeDescriptor(const ZipEntry& entry);
  // Puts back in the written archive's records what minizip would not
  // write: the methods of the entries copied by records, the sizes of those
  // with a descriptor.
  std::optional<FileFailure> putBackRecords();

  std::string inputName_;
  std::string outputName_;
  std::string outputPath_;  // the file out_ writes
  InputArchive in_;
  zipFile out_ = nullptr;
  std::vector<char> chunk_ = std::vector<char>(kCopyChunk);
  // The entries copied by copyByRecords as stored: their names, methods and
  // the versions needed to extract them.
  struct OtherMethod {
    std::string name;
    unsigned long method, versionNeeded;
  };
  std::vector<OtherMethod> otherMethods_;
  // The entries written with a descriptor behind them, and their sizes.
  struct Described {
    std::string name;
    std::uint64_t compressedSize;
  };
  std::vector<Described> described_;
};

}  // namespace notavo

#endif  // NOTAVO_IO_ZIP_COPIER_H_
