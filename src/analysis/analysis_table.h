// The analysis step (出馬表作成): the analysis table (StringGrid10), the long-shot signal table
// (StringGrid14), the table signals and, with a second snapshot, the basic bets and race signals;
// and the sort buttons of the analysis table.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

void RunAnalysisStep(RaceModel& model, const RaceContext& ctx);

void SortAnalysisTable(RaceModel& model, SortKey key);

}  // namespace torvane
