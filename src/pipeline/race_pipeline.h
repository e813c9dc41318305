// Selecting a race: the analysis steps run in their fixed order over the race model, and the
// commands of the grouped buttons of the analysis pages.
//
// Later steps read what earlier ones left in the model (the race signals read the analysis
// table's cells, the win-place study reads the axis line, the bet file reads the simulation's
// result table); no step changes the day data.
#pragma once

#include <vector>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

struct PipelineSettings {
  int srf_target_payout = 10000;  // SRFsim/MokuhyoHai
  int srf_ticket_count = 50;      // SRFsim/Kaitensu
  int current_year = 2026;        // for ages in the drawn tables
  const SignalHorseList* signal_horses = nullptr;
};

class RacePipeline {
 public:
  // The model gets its grids' header rows at once (as the window sets them at start-up).
  RacePipeline(const DayData& day, RaceModel& model, PipelineSettings settings);

  // Selects race-list position `position` (the slot) and runs every step; race_count is the
  // number of race-list entries (nothing happens for a position outside them).
  void SelectRace(int position, int race_count);
  int current_slot() const { return slot_; }

  // Selects the position running only the steps whose output the race's signals and bet
  // proposals are read from (the backtest): the analysis step (the analysis table, the A and X
  // signals, the race signals), the win-place study (TFList) and the trio simulation, exactly as
  // SelectRace runs them; the tabs that only show the race (results, header, odds, popularity,
  // graphs, the trio odds table) are left as they were.
  void SelectRaceForSignals(int position, int race_count);

  // Button commands (each refreshes what its button refreshes).
  void PressOzSnapshot(int s);     // odds tab "１回目"/"２回目"
  void PressSrfHorse(int q);       // trio page "1".."18"
  void PressDeSnapshot(int s);     // snapshot table "１回目"/"２回目"
  void PressNinkiSnapshot(int s);  // popularity tab "１回目"/"２回目"
  void PressVoteSnapshot(int s);   // vote-share chart "1回目"/"2回目"
  void Sort(SortKey key);          // analysis table sort buttons
  void RunTrioSimulation();        // "シミュレーション開始"
  void SetTrioSettings(int target_payout, int ticket_count);

  const PipelineSettings& settings() const { return settings_; }
  RaceContext Context() const;

 private:
  const DayData& day_;
  RaceModel& model_;
  PipelineSettings settings_;
  int slot_ = -1;
};

}  // namespace torvane
