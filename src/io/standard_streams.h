// A score read from standard input and its transposition written to standard
// output ("notavo -key 2 - < in > out"): the input is kept in a file of a
// folder of its own while it is transposed, so that a compressed score, which
// is read out of order, works too, and the output goes out only once it is
// whole. The folder and its files go when the run is done, or interrupted.
#ifndef NOTAVO_IO_STANDARD_STREAMS_H_
#define NOTAVO_IO_STANDARD_STREAMS_H_

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"

namespace notavo {

class StandardStreams {
 public:
  StandardStreams() = default;
  ~StandardStreams();  // removes the folder and its files
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Reads standard input to its end into a file of a new folder in the
  // system's folder for temporary files.
  std::optional<FileFailure> keepInput();
  // The file that holds the score, and the folder its output goes into.
  const std::string& inputPath() const { return input_; }
  const std::string& folder() const { return folder_; }
  // `path`, in the folder, goes with it.
  void alsoRemove(const std::string& path);
  // Copies the file `path` to standard output.
  std::optional<FileFailure> giveOutput(const std::string& path);

 private:
  std::string folder_, input_;
  std::optional<std::size_t> folderSlot_;
  std::deque<std::string> files_;  // not moved: the slots point at their texts
  std::vector<std::optional<std::size_t>> fileSlots_;
};

}  // namespace notavo

#endif  // NOTAVO_IO_STANDARD_STREAMS_H_
