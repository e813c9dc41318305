#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/atomic_file.h"

namespace torvane {
namespace {

TEST(LineSplitTest, EveryLineEndAsATextReaderSeesIt) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\nb\n", {"a", "b"}},                    // LF only: never a CR to find
      {"a\rb\r", {"a", "b"}},                    // lone CRs: never an LF to find
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},                // LF CR is two line ends
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},    // the three kinds mixed
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    const std::vector<std::string_view> views = SplitLineViews(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
  }
}

TEST(LineSplitTest, LongTextWithOneKindOfLineEnd) {
  // A large file of lone CRs (or of LFs) splits into all its lines.
  for (char end : {'\r', '\n'}) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::string(40, 'x') + end;
    const std::vector<std::string_view> lines = SplitLineViews(text);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.back(), std::string(40, 'x'));
  }
}

}  // namespace
}  // namespace torvane
