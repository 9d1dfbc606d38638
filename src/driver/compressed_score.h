// Compressed MusicXML (.mxl): a zip archive whose META-INF/container.xml
// names the root file, the score itself.
#ifndef NOTAVO_DRIVER_COMPRESSED_SCORE_H_
#define NOTAVO_DRIVER_COMPRESSED_SCORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console.h"
#include "driver/run.h"

namespace notavo {

// The root file named by a container.xml: the full-path of its first
// rootfile element, entities resolved; nothing when there is none.
std::optional<std::string> rootFileOf(std::string_view container);

// Transposes the compressed score `inputName` as `how` says into `outputName`: the
// root file is read through the scanner like any score and compressed anew;
// every other entry is copied as it is stored, in the same order, but for a
// mimetype entry, which goes first and uncompressed as the format asks. The
// output gets `permissions`; it is put in place only when complete.
std::optional<RunFailure> transposeCompressed(const std::string& inputName,
                                              const std::string& outputName,
                                              const ScoreTransposition& how,
                                              std::optional<unsigned> permissions,
                                              Console& console);

// The first key signature of the root file of the compressed score
// `inputName`; the reason on failure.
std::optional<std::string> readFirstKeyCompressed(const std::string& inputName, KeySignature& key);

}  // namespace notavo

#endif  // NOTAVO_DRIVER_COMPRESSED_SCORE_H_
