/*
 * RacePipeline keeps references to the day data and the race model, its own copy of the settings
 * and the selected slot, which is -1 until a race is selected. SelectRace sets the slot and runs
 * the fill steps in a fixed order over the model. SelectRaceForSignals runs only the analysis,
 * win-place and trio steps. Each button command first records its choice in model_.buttons and
 * then, once a race is selected, refills only the table that choice feeds. Context() builds the
 * RaceContext that every step reads.
 */
#include "pipeline/race_pipeline.h"

#include "analysis/analysis_table.h"
#include "analysis/graphs.h"
#include "analysis/odds_tables.h"
#include "analysis/popularity_tables.h"
#include "analysis/race_header.h"
#include "analysis/win_place_study.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "simulation/trio_simulation.h"
#include "views/grid_layouts.h"
#include "views/vote_share_views.h"

namespace torvane {

RacePipeline::RacePipeline(const DayData& day, RaceModel& model, PipelineSettings settings)
    : day_(day), model_(model), settings_(settings) {
  InitGrids(model_);
}

RaceContext RacePipeline::Context() const {
  // Before any selection slot_ is -1 and the context points at slot 0. This keeps Context()
  // usable, but every command checks slot_ >= 0 before it refills anything.
  return RaceContext{day_, slot_ < 0 ? 0 : slot_, settings_.signal_horses, settings_.current_year};
}

void RacePipeline::SelectRace(int position, int race_count) {
  // The position must lie within the race list and within the kSlotCount slots. Otherwise slot_
  // and the model stay exactly as they were.
  if (position < 0 || position >= race_count || position >= kSlotCount) return;
  slot_ = position;
  const RaceContext ctx = Context();
  const RaceSlot& r = ctx.race();
  const int h_count = ctx.Horses();

  // The two owner-drawn horse tables get one row per registered horse.
  for (const char* name : {"StringGrid2", "StringGrid3"}) {
    Grid& g = model_.GridNamed(name);
    // The column count is taken from the grid's first row, the header row set by InitGrids. An
    // empty grid gets zero columns. The extra row keeps row 0 as the header, so horse h sits in
    // row h.
    size_t cols = g.empty() ? 0 : g[0].size();
    ResizeGrid(g, static_cast<size_t>(h_count) + 1, cols);
  }

  FillResultsTab(model_, ctx);
  FillRaceHeader(model_, ctx);
  FillAcquisitionTimes(model_, ctx);
  FillVoteShareTab(model_, ctx);

  // The trio horse button returns to 1 on every selection. The snapshot buttons keep their state
  // from the previous race, so the trio table and the odds tab follow the current oz_snapshot.
  model_.buttons.srf_horse = 1;
  FillTrioTable(model_, ctx, 1, model_.buttons.oz_snapshot);

  RunAnalysisStep(model_, ctx);
  // The label reads "馬連" when the race's analysis uses the quinella basis and "枠連" otherwise. It
  // is set right after the analysis step.
  model_.Label("Label3D110") =
      std::string(ctx.analysis().UmarenBasis ? CP932("馬連") : CP932("枠連"));

  // Card columns of both horse tables.
  for (const char* name : {"StringGrid2", "StringGrid3"}) {
    Grid& g = model_.GridNamed(name);
    // The loop stops at the grid's row count as well as the horse count, so a grid left short by
    // ResizeGrid is never overrun. Rows with fewer than five cells are widened before the card
    // columns are written.
    for (int h = 1; h <= h_count && static_cast<size_t>(h) < g.size(); ++h) {
      auto& row = g[static_cast<size_t>(h)];
      if (row.size() < 5) row.resize(5);
      row[0] = std::string(r.Wakuban[h].view());
      row[1] = std::string(r.Umaban[h].view());
      row[2] = std::string(r.HorseName[h].view());
      row[3] = std::string(r.JockeyName[h].view());
      row[4] = std::string(r.TrainerName[h].view());
    }
  }
  model_.pages_visible = true;

  FillOddsTab(model_, ctx, model_.buttons.oz_snapshot);
  FillCombinationTables(model_, ctx, model_.buttons.ninki_snapshot);
  RunGraphsStep(model_, ctx);
  // The trio simulation needs at least five horses; smaller fields leave its output as it was.
  if (h_count >= 5)
    torvane::RunTrioSimulation(model_, ctx, settings_.srf_target_payout, settings_.srf_ticket_count);
}

void RacePipeline::SelectRaceForSignals(int position, int race_count) {
  if (position < 0 || position >= race_count || position >= kSlotCount) return;
  slot_ = position;
  const RaceContext ctx = Context();
  RunAnalysisStep(model_, ctx);
  // The same five-horse gate as in SelectRace. The win-place study runs here because the graphs
  // step, which normally runs it, is skipped.
  if (ctx.Horses() >= 5) {
    FillWinPlaceStudy(model_, ctx);  // as the graphs step runs it
    torvane::RunTrioSimulation(model_, ctx, settings_.srf_target_payout, settings_.srf_ticket_count);
  }
}

void RacePipeline::PressOzSnapshot(int s) {
  // Any value other than 2, including 0 or out-of-range input, selects the first snapshot.
  model_.buttons.oz_snapshot = s == 2 ? 2 : 1;
  if (slot_ >= 0) FillOddsTab(model_, Context(), model_.buttons.oz_snapshot);
}

void RacePipeline::PressSrfHorse(int q) {
  // Horse numbers outside 1..kMaxHorses are ignored entirely. A valid one is stored even when no
  // race is selected yet.
  if (q < 1 || q > kMaxHorses) return;
  model_.buttons.srf_horse = q;
  if (slot_ >= 0) FillTrioTable(model_, Context(), q, model_.buttons.oz_snapshot);
}

// Only stores the choice; nothing is refilled here.
void RacePipeline::PressDeSnapshot(int s) { model_.buttons.de_snapshot = s == 2 ? 2 : 1; }

void RacePipeline::PressNinkiSnapshot(int s) {
  model_.buttons.ninki_snapshot = s == 2 ? 2 : 1;
  if (slot_ >= 0) FillCombinationTables(model_, Context(), model_.buttons.ninki_snapshot);
}

void RacePipeline::PressVoteSnapshot(int s) {
  model_.buttons.vote_snapshot = s == 2 ? 2 : 1;
  if (slot_ >= 0) FillVoteShareChart(model_, Context(), model_.buttons.vote_snapshot);
}

void RacePipeline::Sort(SortKey key) {
  model_.buttons.sort = key;
  // The key is kept with no race selected, but the table is sorted only once a race is.
  if (slot_ >= 0) SortAnalysisTable(model_, key);
}

void RacePipeline::RunTrioSimulation() {
  if (slot_ >= 0)
    torvane::RunTrioSimulation(model_, Context(), settings_.srf_target_payout,
                               settings_.srf_ticket_count);
}

// Only stores the values; they take effect on the next SelectRace, SelectRaceForSignals or
// RunTrioSimulation.
void RacePipeline::SetTrioSettings(int target_payout, int ticket_count) {
  settings_.srf_target_payout = target_payout;
  settings_.srf_ticket_count = ticket_count;
}

}  // namespace torvane
