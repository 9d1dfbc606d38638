// A compressed score (.mxl): a zip archive whose META-INF/container.xml names
// the root file, the score's text. Only the root file is read as text and
// written anew; every other entry is copied as it is stored.
#ifndef NOTAVO_IO_ZIP_SCORE_H_
#define NOTAVO_IO_ZIP_SCORE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/score_container.h"

namespace notavo {

// The root file named by a container.xml: the full-path of its first
// rootfile element, entities resolved; nothing when there is none.
std::optional<std::string> rootFileOf(std::string_view container);

// The compressed score `name`, whose file has `permissions`. Its new file
// holds the entries in the same order, but for a mimetype entry, which goes
// first and uncompressed as the format asks.
std::unique_ptr<ScoreContainer> openZipScore(const std::string& name,
                                             std::optional<unsigned> permissions);

}  // namespace notavo

#endif  // NOTAVO_IO_ZIP_SCORE_H_
