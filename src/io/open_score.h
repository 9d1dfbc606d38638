// A score file opened as what it holds: a compressed score when it starts as
// a zip archive does, whatever its name, else the score's text itself.
#ifndef NOTAVO_IO_OPEN_SCORE_H_
#define NOTAVO_IO_OPEN_SCORE_H_

#include <memory>
#include <optional>
#include <string>

#include "io/failure.h"
#include "io/score_container.h"

namespace notavo {

// Opens the score file `name` into `container`; the failure when it cannot.
std::optional<FileFailure> openScore(const std::string& name,
                                     std::unique_ptr<ScoreContainer>& container);

}  // namespace notavo

#endif  // NOTAVO_IO_OPEN_SCORE_H_
