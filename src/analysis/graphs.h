// The graphs step (グラフ): every chart of the graphs page, the band tables, the popularity-change
// tab, the win-place study, and the vote-share chart.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Runs the whole step; ends by pressing the vote-share chart button of its snapshot.
void RunGraphsStep(RaceModel& model, const RaceContext& ctx);

// The vote-share chart for snapshot r (the handler of "1回目"/"2回目").
void FillVoteShareChart(RaceModel& model, const RaceContext& ctx, int r);

}  // namespace torvane
