// Golden meeting days: copy texts of every kind, byte for byte, against the outputs expected by an
// independent reading of the system's rules (tests/data/golden/<day>/expected/slotNN/copy-*.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "analysis/day_list.h"
#include "analysis/day_loader.h"
#include "export/clipboard_texts.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// The first line where two CP932 texts differ, in UTF-8, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  // For each golden day folder, the test copies the Data tree into a temporary app folder, lists
  // the single day there and loads it. For every expected slot folder and every copy kind that has
  // an expected file, it builds the copy text and compares the bytes. FirstDifference only
  // explains a failure: it reports the first unequal line, or that only the line ends differ when
  // all lines agree. The compared counter catches a run that found no expectations at all.
  auto g = SplitLines(got), w = SplitLines(want);
  for (size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
    std::string gl = i < g.size() ? g[i] : "<none>", wl = i < w.size() ? w[i] : "<none>";
    if (gl != wl)
      return "line " + std::to_string(i) + "\n  want: " + Cp932ToUtf8Lossy(wl) +
             "\n  got:  " + Cp932ToUtf8Lossy(gl);
  }
  return "same lines, different line ends";
}

TEST(GoldenDay, EveryCopyKindMatchesByteForByte) {
  fs::path golden = test::TestDataDir() / "golden";
  int compared = 0;
  for (const auto& day_dir : fs::directory_iterator(golden)) {
    test::TempDir app;
    test::CopyTree(day_dir.path() / "Data", app.path() / "Data");
    std::vector<std::string> days = ListDays(DataDir(app.path()));
    ASSERT_EQ(days.size(), 1u) << day_dir.path();

    auto day = NewDayData();
    Deriver deriver;
    DayLoadResult load = LoadDay(*day, deriver, DataDir(app.path()), days[0], LoadSettings{}, "");
    ASSERT_EQ(load.outcome, LoadOutcome::Loaded) << Cp932ToUtf8Lossy(load.message);

    for (const auto& slot_dir : fs::directory_iterator(day_dir.path() / "expected")) {
      // Slot folders are named slotNN, so the digits after the four-letter prefix give the slot
      // index.
      int slot = std::stoi(slot_dir.path().filename().string().substr(4));
      ASSERT_LT(slot, static_cast<int>(load.race_list.size()));
      for (const auto& kind : CopyKinds()) {
        auto want = ReadFileBytes(slot_dir.path() / ("copy-" + std::string(kind.cli_name) + ".txt"));
        // A copy kind without an expected file is skipped.
        if (!want) continue;
        std::string got = CopyText(*day, slot, kind.kind, days[0], load.race_list[slot]);
        // The whole texts must be equal, so the line ends are compared too.
        EXPECT_TRUE(got == *want) << day_dir.path().filename() << " slot " << slot << " "
                                  << kind.cli_name << ": " << FirstDifference(got, *want);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0) << "no golden expectations found under " << golden;
}

}  // namespace
}  // namespace torvane
