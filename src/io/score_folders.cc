/*
 * Gathers the files below a folder and makes the folders that outputs go into. The two sides meet
 * in a mark file: makeMarked puts it into a folder it has just made, and filesBelow asks
 * isOutputFolder before it queues a folder below the root. The file system queries take an
 * error_code, so a missing or unreadable path becomes a return value and not an exception.
 */
#include "io/score_folders.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace notavo {

namespace fs = std::filesystem;

fs::path pathOf(const std::string& name) {
  // The char8_t string has the path take the bytes as UTF-8; from plain char, Windows would read
  // them in its own narrow encoding.
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string nameOf(const fs::path& path) {
  const std::u8string name = path.generic_u8string();
  return std::string(name.begin(), name.end());
}

std::uint64_t fileSizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(pathOf(path), error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

std::string normalPathOf(const std::string& path) {
  // Works on the text alone: "a/./b/../c" becomes "a/c" without asking the disk, even where b is a
  // link.
  return nameOf(pathOf(path).lexically_normal());
}

bool isFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(pathOf(path), error);
}

std::vector<FileFailure> filesBelow(const std::string& folder, std::optional<FileId> skip,
                                    std::vector<std::string>& files) {
  const fs::path root = pathOf(folder);
  std::vector<FileFailure> failures;
  // Folder by folder, so that one that cannot be read costs only itself.
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path here = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator entries(here, error);
    // A failed open or step ends only this folder, and the files it gave before stay in the list.
    // Questions about one entry report into `kind`, so they cannot end the loop.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      std::error_code kind;
      // A link is taken for what it names, but a link to a folder is not
      // walked.
      if (entry.is_symlink(kind)) {
        // A link to a file, or one that leads nowhere, which the caller
        // tells by the file it names.
        if (!entry.is_directory(kind) && (entry.is_regular_file(kind) || !entry.exists(kind))) {
          files.push_back(nameOf(entry.path().lexically_relative(root)));
        }
        continue;
      }
      if (entry.is_directory(kind)) {
        const std::string below = nameOf(entry.path());
        // The root never passes this test, so it is walked even when it carries the mark.
        if ((!skip || fileIdOf(below) != skip) && !isOutputFolder(below)) {
          folders.push_back(entry.path());
        }
        continue;
      }
      if (entry.is_regular_file(kind)) {
        files.push_back(nameOf(entry.path().lexically_relative(root)));
      }
    }
    if (error) {
      failures.push_back(FileFailure{here == root ? folder : nameOf(here),
                                     "cannot read the folder: " + error.message()});
    }
  }
  // Sorts the whole vector, with whatever the caller had in it before.
  std::sort(files.begin(), files.end());
  return failures;
}

std::optional<std::string> makeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(pathOf(path), error);
  if (error) return error.message();
  return std::nullopt;
}

namespace {

// Makes `folder` where it is missing, and marks it when it was.
void makeMarked(const std::string& folder) {
  std::error_code error;
  // A folder that was already there is left unmarked, or later walks would pass over a user's own
  // scores.
  if (fs::exists(pathOf(folder), error) || makeFolders(folder)) return;
  OpenFile file(createPrivate(nameOf(pathOf(folder) / pathOf(std::string(kOutputFolderMark)))));
  constexpr std::string_view kWhy =
      "notavo made this folder for transposed scores, and passes it over when it walks a "
      "library.\n";
  if (file.fd() >= 0) writeSome(file.fd(), kWhy.data(), kWhy.size());
}

}  // namespace

void makeMarkedOutputFolders(const std::string& root, const std::vector<std::string>& trees) {
  std::error_code error;
  // A mark on a new root covers everything below it. With an existing "out" and a missing
  // "out/Bach", only "out/Bach" gets one.
  if (!fs::exists(pathOf(root), error)) {
    makeMarked(root);
    return;
  }
  for (const std::string& tree : trees) makeMarked(tree);
}

bool isOutputFolder(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(pathOf(path) / pathOf(std::string(kOutputFolderMark)), error);
}

}  // namespace notavo
