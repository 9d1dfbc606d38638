/*
 * Copies the arguments unchanged; a count of zero or less gives an empty list.
 */
#include "cli/arguments.h"

namespace notavo {

std::vector<std::string> processArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
}

}  // namespace notavo
