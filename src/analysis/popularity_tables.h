// The popularity combination tables (人気組合せ馬連 … 三連複) for one snapshot.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

void FillCombinationTables(RaceModel& model, const RaceContext& ctx, int s);

}  // namespace torvane
