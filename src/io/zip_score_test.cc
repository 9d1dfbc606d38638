/*
 * Runs rootFileOf over a table of container texts, each with the root file expected or none.
 */
#include "io/zip_score.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(ZipScore, FindsTheRootFileItsContainerNames) {
  struct Case {
    std::string_view container;
    std::optional<std::string> root;
  };
  // The longer name <rootfiles> must not match, nor data-full-path pass for full-path; of two root
  // files the first wins, and a tag without its '>' gives nothing.
  const Case cases[] = {
      {"<container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>",
       "score.xml"},
      {"<rootfiles>\n <rootfile media-type='x'\n  full-path = 'a/b &amp; c.musicxml'>",
       "a/b & c.musicxml"},
      {"<rootfile full-path=\"first.xml\"/><rootfile full-path=\"second.xml\"/>", "first.xml"},
      {"<rootfiles full-path=\"not.xml\"><rootfile data-full-path=\"x\" full-path=\"y.xml\"/>",
       "y.xml"},
      {"<container><rootfiles/></container>", std::nullopt},
      {"<rootfile full-path=\"unclosed", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rootFileOf(c.container), c.root) << c.container;
}

}  // namespace
}  // namespace notavo
