// What holds a score's text: a plain file, or a compressed score (.mxl) whose
// zip archive holds it among other files. A run reads the text through the
// container and has it write the text's new bytes back in the same kind of
// file, everything else as it was.
#ifndef NOTAVO_IO_SCORE_CONTAINER_H_
#define NOTAVO_IO_SCORE_CONTAINER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/score_reader.h"
#include "io/score_writer.h"

namespace notavo {

// Takes the new bytes of the text, in order.
using TextSink = std::function<std::optional<FileFailure>(std::string_view bytes)>;
// Reads the text from `text` and gives what it becomes to `write`; a failure
// in the text names `shownName`.
using TextRewrite = std::function<std::optional<FileFailure>(
    ScoreReader& text, const std::string& shownName, const TextSink& write)>;
// Reads as much of the text as it needs, from its start, and leaves it at
// its start (see ScoreReader::lookAhead); the reason on failure.
using TextLook = std::function<std::optional<std::string>(ScoreReader& text)>;

class ScoreContainer {
 public:
  virtual ~ScoreContainer() = default;
  // Lets `look` read the text before the run.
  virtual std::optional<FileFailure> look(const TextLook& look) = 0;
  // Makes the new file in `writer` for `outputName` (with the input's
  // permissions) and writes into it the text as `rewrite` makes it. The
  // caller commits the writer.
  virtual std::optional<FileFailure> rewrite(const std::string& outputName, ScoreWriter& writer,
                                             const TextRewrite& rewrite) = 0;
};

}  // namespace notavo

#endif  // NOTAVO_IO_SCORE_CONTAINER_H_
