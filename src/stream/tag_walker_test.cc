#include "stream/tag_walker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

// Each tag as "kind name|attributes", kind '+' start, '-' end, '=' empty.
std::string walked(std::string_view text) {
  std::string tags;
  TagWalker walker(text, 0);
  while (const std::optional<Tag> tag = walker.next()) {
    const char kind = tag->kind == Tag::Kind::kStart ? '+'
                      : tag->kind == Tag::Kind::kEnd ? '-'
                                                     : '=';
    tags +=
        std::string(1, kind) + std::string(tag->name) + "|" + std::string(tag->attributes) + " ";
  }
  return tags;
}

TEST(TagWalker, ReadsNamesAndAttributesOfEveryLengthAndPlace) {
  // Names shorter and longer than sixteen bytes, ended by each byte that
  // ends a name, far from the end of the text and right at it.
  const std::string longName(20, 'n');
  struct Case {
    std::string text, tags;
  };
  const Case cases[] = {
      {"<step>C</step>", "+step| -step| "},
      {"  \n\t<key number=\"2\">\n  <fifths>3</fifths></key>",
       "+key| number=\"2\" +fifths| -fifths| -key| "},
      {"<" + longName + ">x</" + longName + " >", "+" + longName + "| -" + longName + "|  "},
      {"<chord/><a\tb='1'/><c\r\n/>", "=chord| =a|\tb='1' =c|\r\n "},
      {"<x><!-- <y> --><?pi <z>?><w/>", "+x| =w| "},
      {"<root-step text=\"B\">B</root-step>", "+root-step| text=\"B\" -root-step| "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walked(c.text), c.tags) << c.text;
    // Far from the end of the text, the same.
    EXPECT_EQ(walked(c.text + std::string(40, ' ')), c.tags) << c.text;
  }
}

}  // namespace
}  // namespace notavo
