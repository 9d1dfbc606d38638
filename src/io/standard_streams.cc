/*
 * Spools standard input into a file of a freshly made folder and later streams a finished file to
 * standard output. keepInput comes first, since it makes the folder the output is to be written
 * in; alsoRemove lists that output for removal, and giveOutput sends it out. Files and folder are
 * also named in interrupt slots, which the destructor lets go once it has removed them.
 */
#include "io/standard_streams.h"

#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "io/file_system.h"
#include "io/process_guard.h"
#include "io/score_folders.h"

namespace notavo {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPiece = std::size_t{128} << 10;
constexpr int kStandardInput = 0, kStandardOutput = 1;

// Copies `from` to its end into `to`; the side that failed and the reason.
std::optional<FileFailure> copyAll(int from, int to, const std::string& fromName,
                                   const std::string& toName) {
  // A write may take less than it was given: with 131072 bytes read and 100000 taken, the inner
  // loop offers the other 31072 before anything more is read.
  const std::unique_ptr<char[]> buffer(new char[kPiece]);
  for (;;) {
    const long long got = readSome(from, buffer.get(), kPiece);
    if (got < 0) return FileFailure{fromName, systemReason()};
    if (got == 0) return std::nullopt;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
      const long long put =
          writeSome(to, buffer.get() + done, static_cast<std::size_t>(got) - done);
      if (put < 0) return FileFailure{toName, systemReason()};
      done += static_cast<std::size_t>(put);
    }
  }
}

}  // namespace

// Files go first, because fs::remove takes away a directory only when it is empty. The slots are
// let go after the removals, but before the strings they point into are destroyed.
StandardStreams::~StandardStreams() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    removeFile(files_[i]);
    keepOnInterrupt(fileSlots_[i]);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove(pathOf(folder_), ignored);
    keepFolderOnInterrupt(folderSlot_);
  }
}

void StandardStreams::alsoRemove(const std::string& path) {
  files_.push_back(path);
  fileSlots_.push_back(std::nullopt);
  // Named once it is kept for good: the slot holds a pointer to its text.
  fileSlots_.back() = removeOnInterrupt(files_.back().c_str());
}

std::optional<FileFailure> StandardStreams::keepInput() {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return FileFailure{"-", "no folder for temporary files: " + error.message()};
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
    const fs::path folder = temporary / ("notavo-" + std::to_string(random() % 1000000000));
    const InterruptsHeld held;
    // A name already taken gives false without an error, and the loop tries another number; a real
    // error ends it at once. The hold spans both making the folder and naming it for removal.
    if (fs::create_directory(folder, error)) {
      folder_ = nameOf(folder);
      folderSlot_ = removeFolderOnInterrupt(folder_.c_str());
    } else if (error) {
      return FileFailure{"-", "cannot make a folder for the score: " + error.message()};
    }
  }
  if (folder_.empty()) return FileFailure{"-", "cannot make a folder for the score"};
  // Named .musicxml: what it holds (a compressed score, UTF-16) is told by
  // its bytes.
  input_ = folder_ + "/-.musicxml";
  // Listed before the file is made, so that it is never on disk unlisted.
  alsoRemove(input_);
  keepBytesAsTheyAre(kStandardInput);
  // Failures name the score as the user knows it, "-", not the file it is
  // kept in.
  const auto notKept = [](const std::string& reason) {
    return FileFailure{"-", "cannot keep the score in the temporary folder: " + reason};
  };
  const int fd = createPrivate(input_);
  if (fd < 0) return notKept(systemReason());
  OpenFile file(fd);
  if (auto failure = copyAll(kStandardInput, fd, "standard input", input_)) {
    // The name in the failure tells the sides apart: input_ means the copy could not be written,
    // anything else that standard input could not be read.
    return failure->file == input_ ? notKept(failure->reason) : failure;
  }
  if (!file.close()) return notKept(systemReason());
  return std::nullopt;
}

std::optional<FileFailure> StandardStreams::giveOutput(const std::string& path) {
  const int fd = openForReading(path);
  if (fd < 0) return FileFailure{path, systemReason()};
  OpenFile file(fd);
  keepBytesAsTheyAre(kStandardOutput);
  return copyAll(fd, kStandardOutput, path, "standard output");
}

}  // namespace notavo
