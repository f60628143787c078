#include "app/page_name_pattern.h"

#include <gtest/gtest.h>

namespace yox {
namespace {

TEST(PageNamePattern, FillsInTheOneNumber) {
  const struct {
    const char* pattern;
    int number;
    const char* name;
  } cases[] = {
      {"page-%d.png", 7, "page-7.png"},
      {"page-%03d.png", 7, "page-007.png"},
      {"page-%03d.png", 1234, "page-1234.png"},
      {"%4d.svg", 12, "  12.svg"},
      {"dir/%d", 1, "dir/1"},
      {"%09d.png", 5, "000000005.png"},
  };
  for (const auto& c : cases) {
    const auto pattern = PageNamePattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->nameOf(c.number), c.name) << c.pattern;
  }
}

// Anything but one plain number conversion is refused, so that a name can
// never make the program read or write what it was not given.
TEST(PageNamePattern, RefusesEverythingElse) {
  for (const char* name : {"page.png", "page-%s.png", "%d-%d.png", "%%d.png", "%n.png",
                           "%-3d.png", "%+d.png", "%10d.png", "%0d.png", "%.3d.png",
                           "%ld.png", "%x.png", "%*d.png", "%1$d.png", "page-%", "%03"}) {
    EXPECT_FALSE(PageNamePattern::parse(name)) << name;
  }
}

}  // namespace
}  // namespace yox
