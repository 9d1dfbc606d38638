// Test support: the vector widths a search or compare can be made to use
// here, so that each is tested on this processor.
#ifndef NOTAVO_TESTS_SUPPORT_VECTOR_WIDTHS_H_
#define NOTAVO_TESTS_SUPPORT_VECTOR_WIDTHS_H_

#include <vector>

#include "stream/tag_search.h"

namespace notavo {

// Every width this processor has, the narrowest first.
inline std::vector<VectorWidth> widthsHere() {
  std::vector<VectorWidth> widths;
  for (int w = 0; w <= static_cast<int>(widestVectors()); ++w) {
    widths.push_back(static_cast<VectorWidth>(w));
  }
  return widths;
}

}  // namespace notavo

#endif  // NOTAVO_TESTS_SUPPORT_VECTOR_WIDTHS_H_
