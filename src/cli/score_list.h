// The scores a run transposes, from the names on its command line: files as
// named, folders by every score below them, standard input by "-".
#ifndef NOTAVO_CLI_SCORE_LIST_H_
#define NOTAVO_CLI_SCORE_LIST_H_

#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/file_system.h"

namespace notavo {

// One score of the run: its name, and the folder its output goes into
// (empty: beside it).
struct ScoreJob {
  std::string input;
  std::string outputFolder;
  std::optional<FileId> file;         // the input's, where it is there (not for "-")
  std::optional<std::uint64_t> size;  // its size, where the listing looked it up
};

// The name that stands for standard input (and output).
inline constexpr std::string_view kStandardStreams = "-";

struct ScoreList {
  std::vector<ScoreJob> jobs;         // in the order named, each folder's sorted
  std::vector<FileFailure> refused;   // names that cannot be scores, folders unread
  std::size_t outputsPassedOver = 0;  // files in folders that notavo wrote, links to nothing
  std::vector<FileFailure> warnings;  // what was passed over and why: links to nothing
  // Set when the output folder lies in a folder named and holds scores
  // that the walk would leave out: the run is refused.
  std::optional<FileFailure> outputFolderHoldsScores;
  // The folders below the output folder that named folders' trees go into.
  std::vector<std::string> outputTrees;
};

// The scores `names` stand for, each once however often it is named. A
// folder stands for every .musicxml, .xml and
// .mxl file below it but notavo's own outputs (a name such as "song(3).xml"
// beside a "song.xml"); other files are passed over. With `outputRoot` the
// outputs go there, a folder's keeping the tree below it and the folder's
// own name ("-o out choir" writes out/choir/…), whose folders that tree is
// not walked itself.
ScoreList listScores(const std::vector<std::string>& names,
                     const std::optional<std::string>& outputRoot);

}  // namespace notavo

#endif  // NOTAVO_CLI_SCORE_LIST_H_
