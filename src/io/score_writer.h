// Writing a transposed score safely: into a temporary file beside the output,
// put in place only when every byte has been written.
#ifndef NOTAVO_IO_SCORE_WRITER_H_
#define NOTAVO_IO_SCORE_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/text_encoding.h"

namespace notavo {

// Has every output held whole in memory and handed to its file in one
// write, for a file system whose files are arrays that grow by copying
// (the page's: by an eighth at a time past a megabyte, copied whole each
// time). Set once, before any score runs; off by default.
void holdWholeOutputs(bool hold);

class ScoreWriter {
 public:
  ScoreWriter() = default;
  ~ScoreWriter();  // abandons an uncommitted file
  ScoreWriter(const ScoreWriter&) = delete;
  ScoreWriter& operator=(const ScoreWriter&) = delete;

  // Starts the temporary file, with a byte order mark when asked for one.
  // The file gets `permissions` (those of a new file when there are none),
  // less the bits the umask takes away, as cp gives them (until commit it
  // stays readable and writable by its owner). A file that cannot be made
  // names its folder. The file is removed should an interrupt end
  // the process before commit.
  std::optional<FileFailure> create(const std::string& path, TextEncoding encoding,
                                    bool byteOrderMark = false,
                                    std::optional<unsigned> permissions = std::nullopt);
  // Writes bytes as the reader gave them (turned back into UTF-16 for such
  // a score).
  std::optional<std::string> write(std::string_view bytes);
  // Closes the file, which reports any write the system could not finish,
  // and renames it over the output. Like cp, it does not wait for the disk.
  std::optional<std::string> commit();
  void abandon();

  // Hands the temporary file over to a writer of its own (a compressed
  // score's), which opens it by this name: the writer's own handle is closed
  // (Windows would not share the file), the file still put in place by
  // commit() or removed by abandon(). The reason on failure.
  std::optional<std::string> handOver();
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  std::optional<std::string> writeRaw(std::string_view bytes);
  std::optional<std::string> writeToFile(std::string_view bytes);

  int fd_ = -1;
  std::string path_;
  std::string temporaryPath_;
  std::optional<std::size_t> interruptSlot_;  // where it is named for removal on an interrupt
  TextEncoding encoding_ = TextEncoding::kBytes;
  std::string encoded_;
  std::string held_;                   // written, not yet handed to the file (in the page only)
  unsigned permissions_ = 0666;        // the output's, before the umask
  std::optional<bool> replacesOlder_;  // an older output is being replaced (asked late)
  std::uint64_t written_ = 0;          // bytes in the file
  std::uint64_t started_ = 0;          // bytes the system was asked to write to disk
};

}  // namespace notavo

#endif  // NOTAVO_IO_SCORE_WRITER_H_
