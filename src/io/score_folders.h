// Folders of scores: the files below a folder named on the command line, and
// the folders an output tree needs.
#ifndef NOTAVO_IO_SCORE_FOLDERS_H_
#define NOTAVO_IO_SCORE_FOLDERS_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/file_system.h"

namespace notavo {

// A name (UTF-8 bytes everywhere) as the file system library takes it, and
// back; Windows holds names as wide characters.
std::filesystem::path pathOf(const std::string& name);
std::string nameOf(const std::filesystem::path& path);
// The size of the file `path`, 0 when it has none.
std::uint64_t fileSizeOf(const std::string& path);
// `path` with "." and ".." steps worked out and '/' between names: one
// spelling for one place.
std::string normalPathOf(const std::string& path);

// True when `path` names a folder (a link to one too).
bool isFolder(const std::string& path);

// Every file below `folder`, at any depth, as its path from `folder` with '/'
// between the names ("Bach/Air.xml"), sorted by those bytes; a link that
// leads nowhere is among them. Links to folders are not followed, so no folder is walked twice; the
// folder `skip` (an output tree inside the library) and every folder marked as notavo's outputs are
// passed over. A folder below that cannot be read or entered is a failure named by its own path,
// and the walk goes on with the rest; the failures, in the order met.
std::vector<FileFailure> filesBelow(const std::string& folder, std::optional<FileId> skip,
                                    std::vector<std::string>& files);

// The file that marks a folder notavo made for outputs (-o): a walk of a
// library passes such a folder over, so that a later run never takes an
// earlier run's outputs for scores.
inline constexpr std::string_view kOutputFolderMark = ".notavo-outputs";

// Makes the folder `path` and the ones above it that are missing; the
// system's reason on failure.
std::optional<std::string> makeFolders(const std::string& path);

// Before a run with an output folder `root`: makes it, marked, where it is
// missing; else makes and marks each of `trees` (the folders below it that
// named folders' outputs go into) that is missing. Folders that cannot be
// made are left to the scores that need them, which name them.
void makeMarkedOutputFolders(const std::string& root, const std::vector<std::string>& trees);

// True when the folder `path` is marked as one notavo made for outputs.
bool isOutputFolder(const std::string& path);

}  // namespace notavo

#endif  // NOTAVO_IO_SCORE_FOLDERS_H_
