/*
 * Checks that the output buffer holds exactly what a plain string would after the same appends.
 */
#include "transpose/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(OutputBuffer, KeepsEveryByteAppendedAcrossGrowth) {
  OutputBuffer buffer;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 39, so empty pieces are appended too.
    const std::string piece(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
    buffer.append(piece);
    expected += piece;
  }
  buffer.push_back('\0');
  expected.push_back('\0');
  EXPECT_EQ(buffer.view(), expected);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  // A cleared buffer must take new bytes from its start.
  buffer.append("again");
  EXPECT_EQ(buffer.view(), "again");
}

}  // namespace
}  // namespace notavo
