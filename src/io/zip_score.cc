#include "io/zip_score.h"

#include <memory>

#include "io/messages.h"
#include "io/text_encoding.h"
#include "io/zip_copier.h"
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

// The MusicXML container's rules: META-INF/container.xml names the root
// file, the score; the mimetype entry goes first, stored; the root file is
// read as a score and written anew, compressed; every other entry is copied
// as it is stored.
class ZipScore : public ScoreContainer {
 public:
  ZipScore(const std::string& name, std::optional<unsigned> permissions)
      : inputName_(name), permissions_(permissions), zip_(name) {}

  std::optional<FileFailure> look(const TextLook& look) override;
  std::optional<FileFailure> rewrite(const std::string& outputName, ScoreWriter& writer,
                                     const TextRewrite& rewrite) override;

 private:
  FileFailure failure(std::string reason) const { return zip_.inputFailure(std::move(reason)); }
  // The root file its container names.
  std::optional<FileFailure> findRootFile(std::string& root);
  // Opens the input and finds its root file, which becomes the current
  // entry; fails unless it holds a score that can be read.
  std::optional<FileFailure> openRoot();
  std::optional<FileFailure> rewriteRoot(const ZipEntry& entry, const TextRewrite& rewrite);
  // Writes every entry into the new archive, which it then closes.
  std::optional<FileFailure> writeEntries(const TextRewrite& rewrite);

  std::string inputName_;
  std::optional<unsigned> permissions_;
  std::string outputName_;
  std::string root_;  // the root file's name
  ZipCopier zip_;
};

std::optional<FileFailure> ZipScore::findRootFile(std::string& root) {
  unzFile in = zip_.input();
  if (unzLocateFile(in, std::string(kContainer).c_str(), 1) != UNZ_OK) {
    // Not there, or the directory cannot be read to its end (a zip cut short).
    int step = unzGoToFirstFile(in);
    while (step == UNZ_OK) step = unzGoToNextFile(in);
    if (step != UNZ_END_OF_LIST_OF_FILE) {
      return failure(zipError(messages::kDamagedArchive, step));
    }
    return failure(std::string(messages::kNoContainer));
  }
  std::string container;
  if (auto failure = zip_.readText(messages::kTheContainer, kLongestContainer, container)) {
    return failure;
  }
  root = rootFileOf(container).value_or(std::string());
  if (root.empty()) return failure(std::string(messages::kNoRootFile));
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::openRoot() {
  if (auto failure = zip_.openInputArchive()) return failure;
  std::string root;
  if (auto failure = findRootFile(root)) return failure;
  if (unzLocateFile(zip_.input(), root.c_str(), 1) != UNZ_OK) {
    return failure(std::string(messages::kRootFileMissing) + root);
  }
  if (root.ends_with('/')) return failure(std::string(messages::kRootIsFolder) + root);
  // The start of the score: a byte order mark, blanks, then '<'.
  std::string start;
  if (auto failure = zip_.readText(messages::kTheScoreInside, 4096, start)) return failure;
  std::string_view text = start;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  text = trimmed(text);
  if (start.empty()) return failure(std::string(messages::kRootEmpty));
  if (!text.starts_with('<')) return failure(std::string(messages::kRootNotXml));
  root_ = root;
  return std::nullopt;
}

std::optional<FileFailure> ZipScore::rewriteRoot(const ZipEntry& entry,
                                                 const TextRewrite& rewrite) {
  std::unique_ptr<ByteSource> source;
  std::string local;
  if (auto failure = zip_.openSource(entry, source, &local)) return failure;
  ScoreReader reader;
  const std::string shown = inputName_ + ":" + entry.name;
  if (auto reason = reader.open(std::move(source))) {
    return FileFailure{shown, *reason};
  }
  // Compressed anew; the transposed score is a little longer than the one
  // read, and may pass the size of a plain zip entry.
  const bool zip64 = entry.info.uncompressed_size >= kZip64Size / 2;
  if (auto failure = zip_.startCompressed(entry, local, zip64)) return failure;
  const TextEncoding encoding = reader.encoding();
  std::string encoded;
  if (reader.byteOrderMark()) {
    if (auto failure = zip_.write(byteOrderMarkOf(encoding))) return failure;
  }
  if (auto failure = rewrite(reader, shown, [&](std::string_view bytes) {
        return putEncoded(encoding, bytes, encoded,
                          FileFailure{outputName_, std::string(messages::kNotUtf16Writable)},
                          [&](std::string_view inFile) { return zip_.write(inFile); });
      })) {
    return failure;
  }
  if (auto failure = zip_.closeSource(entry)) return failure;
  return zip_.closeEntry();
}

std::optional<FileFailure> ZipScore::look(const TextLook& look) {
  if (auto failure = openRoot()) return failure;
  ZipEntry root;
  if (auto failure = zip_.currentEntryOf(root)) return failure;
  std::unique_ptr<ByteSource> source;
  if (auto failure = zip_.openSource(root, source)) return failure;
  ScoreReader reader;
  if (auto reason = reader.open(std::move(source))) {
    return failure(*reason);
  }
  if (auto reason = look(reader)) return failure(*reason);
  reader.close();
  zip_.closeSource(root);
  zip_.closeInput();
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
  if (auto failure = zip_.openOutputArchive(outputName_, writer.temporaryPath())) return failure;
  std::optional<FileFailure> failure = writeEntries(rewrite);
  zip_.abandonOutput();
  zip_.closeInput();
  return failure;
}

std::optional<FileFailure> ZipScore::writeEntries(const TextRewrite& rewrite) {
  unzFile in = zip_.input();
  ZipEntry entry;
  // The mimetype entry first, stored, as the format asks.
  if (unzLocateFile(in, std::string(kMimetype).c_str(), 1) == UNZ_OK) {
    if (auto failure = zip_.currentEntryOf(entry)) return failure;
    if (auto failure = entry.info.compression_method == 0 ? zip_.copyStored(entry)
                                                          : zip_.storeUncompressed(entry)) {
      return failure;
    }
  }
  int step = unzGoToFirstFile(in);
  for (; step == UNZ_OK; step = unzGoToNextFile(in)) {
    if (auto failure = zip_.currentEntryOf(entry)) return failure;
    if (entry.name == kMimetype) continue;
    if (auto failure = entry.name == root_ ? rewriteRoot(entry, rewrite) : zip_.copyStored(entry)) {
      return failure;
    }
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) return failure(zipError(messages::kDamagedArchive, step));
  return zip_.finishOutput();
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
