#include "io/score_writer.h"

#include <atomic>
#include <cerrno>

#include "io/file_system.h"
#include "io/messages.h"
#include "io/process_guard.h"

namespace notavo {

namespace {

// How much written output may wait before the system is asked to start
// putting it on disk, when an older output is replaced.
constexpr std::uint64_t kWriteBehind = std::uint64_t{4} << 20;

// Whether outputs are held whole and written once (see holdWholeOutputs).
std::atomic<bool> holdWhole{false};

}  // namespace

void holdWholeOutputs(bool hold) { holdWhole.store(hold); }

ScoreWriter::~ScoreWriter() { abandon(); }

std::optional<FileFailure> ScoreWriter::create(const std::string& path, TextEncoding encoding,
                                               bool byteOrderMark,
                                               std::optional<unsigned> permissions) {
  path_ = path;
  encoding_ = encoding;
  permissions_ = permissions.value_or(0666) & 0777;
  // The temporary file goes into the output's folder, so that the rename
  // stays on one file system.
  const std::size_t slash = lastSeparatorIn(path);
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? path.substr(0, 1)
                                                        : path.substr(0, slash);
  std::string pattern = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  pattern += ".notavo-XXXXXX";
  {
    // Made and named for removal on an interrupt in one step.
    const InterruptsHeld held;
    interruptSlot_ = reserveRemoval();
    fd_ = createTemporary(pattern, permissions_);
    if (fd_ < 0) {
      const int error = errno;
      keepOnInterrupt(interruptSlot_);
      interruptSlot_.reset();
      errno = error;
      return FileFailure{folder, std::string(messages::kCannotCreateInFolder) + systemReason()};
    }
    temporaryPath_ = pattern;
    nameForRemoval(interruptSlot_, temporaryPath_.c_str());
  }
  if (!byteOrderMark) return std::nullopt;
  if (auto reason = writeRaw(byteOrderMarkOf(encoding_))) return FileFailure{path, *reason};
  return std::nullopt;
}

std::optional<std::string> ScoreWriter::write(std::string_view bytes) {
  return putEncoded(encoding_, bytes, encoded_, std::string(messages::kNotUtf16Writable),
                    [&](std::string_view encoded) { return writeRaw(encoded); });
}

std::optional<std::string> ScoreWriter::writeRaw(std::string_view bytes) {
  if (holdWhole.load(std::memory_order_relaxed)) {
    held_.append(bytes);
    return std::nullopt;
  }
  return writeToFile(bytes);
}

std::optional<std::string> ScoreWriter::writeToFile(std::string_view bytes) {
  while (!bytes.empty()) {
    const long long put = writeSome(fd_, bytes.data(), bytes.size());
    if (put < 0) return systemReason();
    bytes.remove_prefix(static_cast<std::size_t>(put));
    written_ += static_cast<std::uint64_t>(put);
  }
  // Where an older output is replaced, its pages would have to be written
  // out at the rename: start on the new ones as they pile up instead. For a
  // new output this only costs.
  // (Whether there is one is asked once that much has been written.)
  if (written_ - started_ >= kWriteBehind) {
    if (!replacesOlder_) replacesOlder_ = fileExists(path_);
    if (*replacesOlder_) writeBehind(fd_, started_, written_ - started_);
    started_ = written_;
  }
  return std::nullopt;
}

std::optional<std::string> ScoreWriter::handOver() {
  if (!held_.empty()) {
    const std::string held = std::move(held_);
    held_.clear();
    if (auto reason = writeToFile(held)) return reason;
  }
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && closeFile(fd) != 0) return systemReason();
  return std::nullopt;
}

std::optional<std::string> ScoreWriter::commit() {
  if (auto reason = handOver()) return reason;
  // Made readable and writable by its owner, so that a compressed score's
  // writer could open it again by its name: a score that is not so keeps
  // its own permissions.
  if (auto reason = withdrawOwnerAccess(temporaryPath_, permissions_)) return reason;
  if (auto reason = replaceFile(temporaryPath_, path_)) return reason;
  keepOnInterrupt(interruptSlot_);
  interruptSlot_.reset();
  temporaryPath_.clear();
  return std::nullopt;
}

void ScoreWriter::abandon() {
  held_.clear();
  if (fd_ >= 0) {
    closeFile(fd_);
    fd_ = -1;
  }
  if (!temporaryPath_.empty()) {
    removeFile(temporaryPath_);
    keepOnInterrupt(interruptSlot_);
    interruptSlot_.reset();
    temporaryPath_.clear();
  }
}

}  // namespace notavo
