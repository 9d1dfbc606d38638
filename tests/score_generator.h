// Writes random scores in the layouts and encodings real exporters use.
#ifndef NOTAVO_TESTS_SCORE_GENERATOR_H_
#define NOTAVO_TESTS_SCORE_GENERATOR_H_

#include <string>

namespace notavo::testing {

enum class Layout { kOneTagPerLine, kCompactNotes, kMinified };
enum class Encoding {
  kUtf8,
  kUtf8WithMark,
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kUtf16BigEndianWithoutMark
};

struct ScoreShape {
  unsigned seed = 1;
  Layout layout = Layout::kOneTagPerLine;
  bool crlf = false;
  Encoding encoding = Encoding::kUtf8;
  bool microtones = false;  // alters of 0.5 and -1.5 beside the whole ones
  // In every other measure from the second, a second voice after a <backup>
  // to the measure's start, with a new key written before it.
  bool keysAfterBackups = false;
};

std::string generateScore(const ScoreShape& shape);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_SCORE_GENERATOR_H_
