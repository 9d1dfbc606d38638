/*
 * Compares a buffer filled in many small pieces with a string built the same way, then uses it
 * again after clear().
 */
#include "stream/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(OutputBuffer, KeepsEveryByteAppendedAcrossGrowth) {
  OutputBuffer buffer;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 39, on both sides of append()'s limit of 32; the 39000 bytes in all
    // outgrow the first 4096 several times.
    const std::string piece(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
    if (i % 3 == 0 && piece.size() <= 32) {
      // Its first bytes out of 32 read, the rest written over by what follows.
      std::string padded = piece + std::string(32 - piece.size(), '#');
      buffer.appendOf32(padded.data(), piece.size());
    } else {
      buffer.append(piece);
    }
    expected += piece;
  }
  buffer.push_back('\0');
  expected.push_back('\0');
  EXPECT_EQ(buffer.view(), expected);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  buffer.append("again");
  EXPECT_EQ(buffer.view(), "again");
}

}  // namespace
}  // namespace notavo
