/*
 * Checks that writes and posted tasks run in one common order, that the destructor finishes the
 * queue, and that an exception thrown by a job ends the work and reaches the calling thread.
 * Results are compared only once finish() or the destructor has joined the helper thread.
 */
#include "driver/helper_thread.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace notavo {
namespace {

TEST(HelperThread, DoesEveryJobInTheOrderHandedOver) {
  std::vector<std::string> done;  // touched only by the helper thread until finish()
  std::vector<std::string> expected;
  {
    HelperThread helper([&](std::size_t stream, std::string_view bytes) {
      done.push_back(std::to_string(stream) + ":" + std::string(bytes));
    });
    std::string buffer;
    std::uint64_t ticket = 0;
    for (int i = 0; i < 2000; ++i) {
      if (i % 3 == 2) {
        // i is captured by value because the task may run after the loop has moved on.
        ticket = helper.post([&done, i] { done.push_back("task " + std::to_string(i)); });
        expected.push_back("task " + std::to_string(i));
        continue;
      }
      buffer.append("piece ").append(std::to_string(i));
      expected.push_back(std::to_string(i % 2) + ":" + buffer);
      helper.hand(static_cast<std::size_t>(i % 2), buffer);
      ASSERT_TRUE(buffer.empty());  // ready to be filled again
    }
    // The last ticket belongs to i = 1997, as 1997 % 3 is 2. The writes for 1998 and 1999 may
    // still be queued here, so the comparison has to wait for finish().
    helper.waitFor(ticket);
    EXPECT_TRUE(helper.done(ticket));
    helper.finish();
    EXPECT_EQ(done, expected);
    helper.finish();  // a second time does nothing
  }
  EXPECT_EQ(done.size(), 2000u);
}

TEST(HelperThread, TheDestructorDoesWhatIsStillQueued) {
  std::string written;
  {
    HelperThread helper([&](std::size_t, std::string_view bytes) { written += bytes; });
    std::string buffer = "the trace up to the note that failed\n";
    helper.hand(1, buffer);
  }
  EXPECT_EQ(written, "the trace up to the note that failed\n");
}

TEST(HelperThread, AJobThatThrowsStopsTheWorkAndIsThrownOnTheCallersThread) {
  std::string written;
  HelperThread helper([&](std::size_t, std::string_view bytes) { written += bytes; });
  const std::uint64_t failing = helper.post([] { throw std::bad_alloc(); });
  std::string buffer = "never written\n";
  // waitFor() already throws, so hand() is not reached and the buffer never enters the queue.
  EXPECT_THROW(
      {
        helper.waitFor(failing);
        helper.hand(0, buffer);
      },
      std::bad_alloc);
  // Throwing the stored exception does not clear it, so post() and finish() throw it again;
  // finish() joins the thread first.
  EXPECT_THROW(helper.post([] {}), std::bad_alloc);
  EXPECT_THROW(helper.finish(), std::bad_alloc);
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace notavo
