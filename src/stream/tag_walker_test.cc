#include "stream/tag_walker.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(TagEnd, FindsTheCloseOutsideQuotesWhereverTheTagIsCut) {
  // Long tags take sixteen bytes at a time, and a quote sends them byte by
  // byte from there: a '>' inside either kind of quote is no end.
  const std::string longName = "<" + std::string(40, 'a') + ">";
  const std::string quotedLate = "<direction placement=\"above\" text=\"a > b\">rest";
  const std::string singleLate = "<words font-family='Times >' xml:lang='en'/>";
  struct Case {
    std::string text;
    std::optional<std::size_t> end;
  };
  const Case cases[] = {
      {"<step>C</step>", 6},
      {"<note>", 6},
      {longName + "x", longName.size()},
      {quotedLate, quotedLate.find("rest")},
      {singleLate, singleLate.size()},
      {"<a b=\">\">", 9},
      {"<note default-x=\"10", std::nullopt},
      {"<" + std::string(30, 'n'), std::nullopt},
      {"<", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tagEnd(c.text, 0), c.end) << c.text;
    // The same tag behind other bytes.
    const std::string behind = "</x>" + c.text;
    const std::optional<std::size_t> shifted =
        c.end ? std::optional<std::size_t>(*c.end + 4) : std::nullopt;
    EXPECT_EQ(tagEnd(behind, 4), shifted) << c.text;
  }
}

}  // namespace
}  // namespace notavo
