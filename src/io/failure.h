// A score that could not be read, transposed or written: the file it concerns
// ("song.musicxml", "song.musicxml:12", "song.mxl:score.xml", or empty) and
// the reason, in plain ASCII.
#ifndef NOTAVO_IO_FAILURE_H_
#define NOTAVO_IO_FAILURE_H_

#include <string>

namespace notavo {

struct FileFailure {
  std::string file;
  std::string reason;
  // The score has no part of those asked for by name: a run of several
  // scores passes it over.
  bool partMissing = false;
};

}  // namespace notavo

#endif  // NOTAVO_IO_FAILURE_H_
