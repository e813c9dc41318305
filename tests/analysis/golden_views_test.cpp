// Golden meeting days: every view of a selected race, for both snapshot button states, against the
// views expected by an independent reading of the system's rules
// (tests/data/golden/<day>/expected/slotNN/views.json).
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/day_list.h"
#include "analysis/day_loader.h"
#include "cli/race_json.h"
#include "pipeline/race_pipeline.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "support/temp_dir.h"
#include "support/views_compare.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds the views of one race as JSON from a RacePipeline over the loaded day with default
// settings. All three snapshot buttons are set to the given state, the race is selected from among
// the day's races, and the styles of the pipeline's context are added to the model JSON. The test
// loads each golden day and compares every expected views.json against both button states. The
// expectations for state 2 are derived from the file.
json ViewsOf(const DayData& day, int slot, int races, int snapshot_buttons) {
  RaceModel model;
  PipelineSettings settings;  // defaults: 10000 yen, 50 tickets, year 2026, no signal horses
  RacePipeline pipeline(day, model, settings);
  // The buttons are set before SelectRace, so the selection computes its views in that state.
  model.buttons.oz_snapshot = model.buttons.ninki_snapshot = model.buttons.de_snapshot =
      snapshot_buttons;
  pipeline.SelectRace(slot, races);
  json out = cli::RaceModelJson(model);
  out["styles"] = cli::StylesJson(model, pipeline.Context());
  return out;
}

TEST(GoldenViews, EveryViewOfEveryGoldenRace) {
  fs::path golden = test::TestDataDir() / "golden";
  int compared = 0;
  for (const auto& day_dir : fs::directory_iterator(golden)) {
    test::TempDir app;
    test::CopyTree(day_dir.path() / "Data", app.path() / "Data");
    std::string entry = ListDays(DataDir(app.path())).at(0);
    auto day = NewDayData();
    Deriver deriver;
    DayLoadResult load = LoadDay(*day, deriver, DataDir(app.path()), entry, LoadSettings{}, "");
    ASSERT_EQ(load.outcome, LoadOutcome::Loaded);
    const int races = static_cast<int>(load.race_list.size());

    for (const auto& slot_dir : fs::directory_iterator(day_dir.path() / "expected")) {
      auto text = ReadFileBytes(slot_dir.path() / "views.json");
      if (!text) continue;
      // The slotNN folder name gives the slot index after its four-letter prefix.
      int slot = std::stoi(slot_dir.path().filename().string().substr(4));
      json want = json::parse(*text);
      for (int buttons : {1, 2}) {
        // State 1 is checked against the file as written, and state 2 against expectations derived
        // from that file.
        json w = buttons == 1 ? want : test::SecondSnapshotExpectations(want);
        std::vector<std::string> diffs =
            test::CompareViews(w, ViewsOf(*day, slot, races, buttons), /*styles=*/true, &compared);
        std::string where = day_dir.path().filename().string() + " slot " + std::to_string(slot) +
                            " buttons " + std::to_string(buttons);
        EXPECT_TRUE(diffs.empty()) << where << ": " << diffs.size() << " disagreements, first: "
                                   << (diffs.empty() ? "" : diffs[0]);
      }
    }
  }
  EXPECT_GT(compared, 0) << "no golden views found under " << golden;
}

}  // namespace
}  // namespace torvane
