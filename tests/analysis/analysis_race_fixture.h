// A hand-built race for the analysis step's tests: slot 0 of a fresh day with n registered horses
// whose derived figures are written directly, so each test states exactly the figures its rule
// reads. By default every horse of a snapshot is ranked in number order with win odds 2 + h, place
// odds 2 + h / 2, equal win and quinella shares (Tanrendoai 0) and no top-20 quinella count.
#pragma once

#include <memory>
#include <string>

#include "analysis/analysis_table.h"
#include "analysis/race_context.h"
#include "analysis/race_model.h"
#include "racing/bytes.h"
#include "racing/day_data.h"

namespace torvane::test {

struct AnalysisRace {
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& r = day->Slots[0];
  RaceAnalysis& a = day->Analysis[0];
  RaceModel model;
  int n;

  // snapshots: 1 = only the first win snapshot, 2 = both, 0 = none.
  AnalysisRace(int horses, int snapshots) : n(horses) {
    r.RacePresent = true;
    r.HorseCount = Format("%02d", horses);
    a.UmarenBasis = true;
    for (int h = 1; h <= horses; ++h) {
      r.Umaban[h] = Format("%02d", h);
      r.HorseName[h] = Format("HORSE%02d  ", h);
      r.JockeyName[h] = "JOCKEY  ";
      r.Weight[h] = "550";
    }
    for (int s = 1; s <= snapshots; ++s) {
      r.OzPresent[kO1][s] = true;
      for (int h = 1; h <= horses; ++h) Ranked(s, h, 2.0 + h, 2.0 + h / 2.0, h);
    }
  }

  // Horse h ranked `rank` in snapshot s with these odds; shares 80 / win odds.
  void Ranked(int s, int h, double tan, double fuku, int rank) {
    r.TanOz[s][h] = tan;
    r.FukuOzLow[s][h] = fuku;
    a.TanNinki[s][h] = a.FukuNinki[s][h] = a.UmarenTokuhyoNinki[s][h] = rank;
    a.TanNinkiJun[s][rank] = h;
    a.TanTokuhyo[s][h] = a.UmarenTokuhyo[s][h] = 80.0 / tan;
    a.Tanrendoai[s][h] = 0.0;
  }

  // Horse h without figures in snapshot s (withdrawn); the popularity order closes up.
  void Withdrawn(int s, int h) {
    r.TanOz[s][h] = r.FukuOzLow[s][h] = -1.0;
    a.TanNinki[s][h] = a.FukuNinki[s][h] = a.UmarenTokuhyoNinki[s][h] = 0;
    a.TanTokuhyo[s][h] = a.UmarenTokuhyo[s][h] = -1.0;
    a.Tanrendoai[s][h] = kNoTanrendoai;
    a.Umaren20[s][h] = 0;
    int next = 1;
    int order[kMaxHorses + 1] = {};
    for (int k = 1; k <= kMaxHorses; ++k)
      for (int x = 1; x <= n; ++x)
        if (a.TanNinki[s][x] == k) order[next++] = x;
    for (int k = 1; k <= kMaxHorses; ++k) {
      const int x = order[k];
      a.TanNinkiJun[s][k] = x;
      if (x != 0) a.TanNinki[s][x] = a.FukuNinki[s][x] = a.UmarenTokuhyoNinki[s][x] = k;
    }
  }

  void Run(const SignalHorseList* signal_horses = nullptr) {
    RunAnalysisStep(model, RaceContext{*day, 0, signal_horses, 2026});
  }

  std::string_view Cell(std::string_view grid, int row, int col) const {
    return model.Cell(grid, static_cast<size_t>(row), static_cast<size_t>(col));
  }
  std::string_view Label(std::string_view name) const { return model.LabelText(name); }
};

}  // namespace torvane::test
