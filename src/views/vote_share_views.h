// The vote-share tab (得票率): vote shares and the two indicators of both snapshots and their
// differences, in horse-number and popularity order.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

void FillVoteShareTab(RaceModel& model, const RaceContext& ctx);

}  // namespace torvane
