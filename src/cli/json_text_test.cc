/*
 * Checks jsonString on empty, non-ASCII, quoted and control-byte input.
 */
#include "cli/json_text.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlBytesOnly) {
  EXPECT_EQ(jsonString(""), "\"\"");
  EXPECT_EQ(jsonString("Cl. in B\xe2\x99\xad"), "\"Cl. in B\xe2\x99\xad\"");
  EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // The length 4 keeps the final NUL, where a plain literal would stop.
  EXPECT_EQ(jsonString(std::string_view("\t\n\x1f\0", 4)), "\"\\u0009\\u000a\\u001f\\u0000\"");
}

}  // namespace
}  // namespace notavo
