/*
 * Checks that a kept rewrite is found by its exact bytes only and lands at the new start, that
 * edits reaching out of the element and overlong elements are not kept, and that the oldest of
 * eight entries makes room for a ninth.
 */
#include "musicxml/rewrite_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(RewriteMemo, KeepsAnElementsEditsFromItsStartAndReplaysThemElsewhere) {
  RewriteMemo memo;
  const std::string text = "..<h><s>C</s></h>";
  const std::string_view element = std::string_view(text).substr(2);
  EditList edits;
  edits.add(0, 1, "x");  // an earlier element's: not kept
  // The element starts at 2, so this is kept at offset 6 and comes back at 106 when replayed at
  // 100.
  edits.add(8, 1, "D");
  edits.add(13, 0, "<a>1</a>");
  const LetterIntervals up = LetterIntervals::all(SpelledInterval{1, 2});
  memo.keep(element, 2, 1, up, edits, 1);
  const RewriteMemo::Entry* known = memo.find("<h><s>C</s></h>");
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->staff, 1);
  EXPECT_EQ(known->intervals, up);
  EditList again;
  RewriteMemo::replay(*known, 100, again);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].at, 106u);
  EXPECT_EQ(again[0].text, "D");
  EXPECT_EQ(again[1].at, 111u);
  EXPECT_EQ(again[1].length, 0u);
  EXPECT_EQ(memo.find("<h><s>D</s></h>"), nullptr);
}

TEST(RewriteMemo, KeepsOnlyRewritesOfTheElementsOwnBytes) {
  RewriteMemo memo;
  const std::string text = "<h>C</h>...";
  EditList edits;
  // Of the 8 bytes only 2 lie behind offset 6, so a length of 5 reaches out.
  edits.add(6, 5, "");  // past its end
  memo.keep(std::string_view(text).substr(0, 8), 0, 1, {}, edits, 0);
  EXPECT_EQ(memo.find("<h>C</h>"), nullptr);
  // One byte over the limit and without edits, so that only the length can refuse it.
  const std::string longer(RewriteMemo::kLongest + 1, 'x');
  memo.keep(longer, 0, 1, {}, EditList{}, 0);
  EXPECT_EQ(memo.find(longer), nullptr);
}

TEST(RewriteMemo, KeepsTheLastFewAndAnElementAgainInItsOwnPlace) {
  RewriteMemo memo;
  const LetterIntervals up = LetterIntervals::all(SpelledInterval{1, 2});
  for (int i = 0; i < 8; ++i) memo.keep("<h>" + std::to_string(i) + "</h>", 0, 1, {}, {}, 0);
  // Kept again with other intervals: in place, so that nothing else goes.
  memo.keep("<h>3</h>", 0, 2, up, {}, 0);
  for (int i = 0; i < 8; ++i) EXPECT_NE(memo.find("<h>" + std::to_string(i) + "</h>"), nullptr);
  EXPECT_EQ(memo.find("<h>3</h>")->intervals, up);
  // A ninth lets the one kept longest go.
  memo.keep("<h>8</h>", 0, 1, {}, {}, 0);
  // Having just been found does not save it: finding leaves the order of the slots alone.
  EXPECT_EQ(memo.find("<h>0</h>"), nullptr);
  EXPECT_NE(memo.find("<h>8</h>"), nullptr);
  EXPECT_NE(memo.find("<h>1</h>"), nullptr);
}

}  // namespace
}  // namespace notavo
