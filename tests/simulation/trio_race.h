// A hand-built race for the trio simulation and bet-file tests: slot 0 of a fresh day with a
// race key, a runner count, trio odds of either snapshot and trio payoffs in the stored HR record.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/race_context.h"
#include "analysis/race_model.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_data.h"
#include "simulation/trio_simulation.h"
#include "support/records.h"

namespace torvane::test {

struct TrioRace {
  std::unique_ptr<DayData> day = NewDayData();
  RaceModel model;

  // key: "yyyymmdd" + venue + meeting + day number + race (16 characters).
  explicit TrioRace(int horses = 6, std::string_view key = "2009051705020305") {
    day->BlankRawBuffers();
    RaceSlot& r = day->Slots[0];
    r.RacePresent = true;
    r.RaceKey = key;
    SetHorses(horses);
    r.OzPresent[kO5][1] = true;
    for (int s = 1; s <= kSnapshots; ++s)
      for (int c = 1; c <= kSRFCount; ++c) r.SRFOz[s][c] = kOddsEmpty;
    model.GridNamed("StringGrid15") = {
        {"No.", std::string(CP932("買い目")), std::string(CP932("オッズ"))}};
  }

  RaceSlot& race() { return day->Slots[0]; }
  void SetHorses(int horses) { race().HorseCount = Format("%02d", horses); }
  void SetOdds(int i, int j, int k, double odds, int s = 1) {
    race().SRFOz[s][SRFIndexOf(i, j, k)] = odds;
  }
  // Trio payoff entry k (1..3): six-digit combination and the payout in yen.
  void SetPayoff(int k, std::string_view combination, int yen) {
    std::string hr(day->RawHR[0].view());
    Put(hr, hr::kSRF.combination + hr::kSRF.step * (k - 1), combination);
    Put(hr, hr::kSRF.payoff + hr::kSRF.step * (k - 1), Format("%09d", yen));
    day->RawHR[0].Assign(hr);
  }

  RaceContext Context() const { return RaceContext{*day, 0, nullptr, 2026}; }
  void Run(int target_payout = 10000, int tickets = 50) {
    RunTrioSimulation(model, Context(), target_payout, tickets);
  }

  const Grid& grid() const { return *model.FindGrid("StringGrid15"); }
  std::string_view Stake() const { return model.LabelText("SRFtoushiLabel"); }
  std::string_view Returned() const { return model.LabelText("SRFkaishugakuLabel"); }
  std::string_view Rate() const { return model.LabelText("SRFkaishurituLabel"); }
};

}  // namespace torvane::test
