/*
 * Gives the text for the calling thread's current errno, so later calls must not come between.
 */
#include "io/file_system.h"

#include <cerrno>
#include <cstring>

namespace notavo {

std::string systemReason() { return std::strerror(errno); }

}  // namespace notavo
