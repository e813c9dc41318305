// Registering and deleting signal horses as the window does: saving only a non-empty list, and a
// deletion of every row leaving one empty entry.
#include "auxiliary/signal_horse_edits.h"

#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

using Names = std::vector<std::string>;

SignalHorseList ListOf(const Names& names) {
  SignalHorseList list;
  for (const std::string& n : names) list.Add(n);
  return list;
}

TEST(SignalHorseEditsTest, RegisteringSavesOnlyANonEmptyList) {
  test::TempDir dir;
  const auto file = dir.path() / "memoba.mem";
  SignalHorseList list;
  EXPECT_EQ(RegisterSignalHorses(list, {}, file), SignalHorseSave::NotSaved);
  EXPECT_FALSE(std::filesystem::exists(file));

  const std::string horse(CP932("ディープ　　"));
  EXPECT_EQ(RegisterSignalHorses(list, {horse, "Zeta", "alpha", "ZETA"}, file),
            SignalHorseSave::Saved);
  EXPECT_EQ(list.names(), (Names{"alpha", "Zeta", horse}));
  EXPECT_EQ(ReadFileBytes(file), "alpha\r\nZeta\r\n" + horse + "\r\n");

  // Nothing ticked but a list: saved again.
  ASSERT_TRUE(WriteFileAtomic(file, "stale"));
  EXPECT_EQ(RegisterSignalHorses(list, {}, file), SignalHorseSave::Saved);
  EXPECT_EQ(ReadFileBytes(file), "alpha\r\nZeta\r\n" + horse + "\r\n");
}

TEST(SignalHorseEditsTest, DeletingRows) {
  struct Case {
    size_t first, last;
    Names left;
  } cases[] = {
      {2, 2, {"a", "c"}},
      {1, 2, {"c"}},
      {2, 9, {"a"}},  // clamped to the rows
      {1, 3, {""}},   // every row: one empty entry stays
      {0, 3, {""}},
      {4, 5, {"a", "b", "c"}},  // below the rows: nothing
      {3, 2, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SignalHorseList list = ListOf({"a", "b", "c"});
    DeleteSignalHorseRows(list, c.first, c.last);
    EXPECT_EQ(list.names(), c.left) << c.first << ".." << c.last;
  }
}

TEST(SignalHorseEditsTest, DeletingNames) {
  SignalHorseList list = ListOf({"a", "b", "c"});
  EXPECT_TRUE(DeleteSignalHorses(list, {"B"}));  // compared ignoring ASCII case
  EXPECT_EQ(list.names(), (Names{"a", "c"}));

  Names missing;
  EXPECT_FALSE(DeleteSignalHorses(list, {"a", "x"}, &missing));
  EXPECT_EQ(missing, Names{"x"});
  EXPECT_EQ(list.names(), (Names{"a", "c"}));  // unchanged

  EXPECT_TRUE(DeleteSignalHorses(list, {"a", "c"}));
  EXPECT_EQ(list.names(), Names{""});
  EXPECT_TRUE(DeleteSignalHorses(list, {""}));
  EXPECT_EQ(list.names(), Names{""});
}

}  // namespace
}  // namespace torvane
