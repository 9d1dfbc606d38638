/*
 * Checks that buffers reach the write function whole and in order, whether the queue is drained by
 * finish() or by the destructor alone. What the callbacks fill needs no lock, since it is read
 * only after the writer thread has been joined.
 */
#include "driver/background_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace notavo {
namespace {

TEST(BackgroundWriter, WritesEveryBufferInTheOrderHandedOver) {
  std::vector<std::string> written;  // "stream:bytes", touched only by the writer thread
  std::vector<std::string> expected;
  {
    BackgroundWriter background([&](std::size_t stream, std::string_view bytes) {
      written.push_back(std::to_string(stream) + ":" + std::string(bytes));
    });
    std::string buffer;
    // Far more buffers than the queue holds, so hand() gives back recycled ones, which must arrive
    // empty too.
    for (int i = 0; i < 2000; ++i) {
      buffer.append("piece ").append(std::to_string(i));
      // Recorded before hand(), which takes the contents away.
      expected.push_back(std::to_string(i % 2) + ":" + buffer);
      background.hand(static_cast<std::size_t>(i % 2), buffer);
      ASSERT_TRUE(buffer.empty());  // ready to be filled again
    }
    background.finish();
    EXPECT_EQ(written, expected);
    background.finish();  // a second time does nothing
  }
  EXPECT_EQ(written.size(), 2000u);
}

TEST(BackgroundWriter, TheDestructorWritesWhatIsStillQueued) {
  std::string written;
  {
    BackgroundWriter background([&](std::size_t, std::string_view bytes) { written += bytes; });
    std::string buffer = "the trace up to the note that failed\n";
    background.hand(1, buffer);
  }
  EXPECT_EQ(written, "the trace up to the note that failed\n");
}

}  // namespace
}  // namespace notavo
