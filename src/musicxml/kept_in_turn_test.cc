/*
 * Drives one three-slot instance past its capacity, checking slot order and fill count together.
 */
#include "musicxml/kept_in_turn.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(KeptInTurn, FillsEverySlotThenGivesUpTheOldestFirst) {
  KeptInTurn<3> slots;
  EXPECT_EQ(slots.filled(), 0u);
  EXPECT_EQ(slots.take(), 0u);
  EXPECT_EQ(slots.take(), 1u);
  EXPECT_EQ(slots.filled(), 2u);
  EXPECT_EQ(slots.take(), 2u);
  // With all three full, next_ has wrapped to 0, the oldest.
  EXPECT_EQ(slots.take(), 0u);
  EXPECT_EQ(slots.take(), 1u);
  EXPECT_EQ(slots.filled(), 3u);
}

}  // namespace
}  // namespace notavo
