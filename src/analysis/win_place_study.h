// The win-place study (単複検討表): seven small point columns per horse for a win or place bet,
// their total, the totals as a bar chart, and the recommended horses (お薦め単複馬ｼｸﾞﾅﾙ).
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Fills StringGrid9 (N + 1 rows), the list TFList and the points of BarSeries10. Reads the axis
// line (jikuLabel) the race signals left in the model. Run by the graphs step for races with five
// or more registered horses; without a second win snapshot only the card columns are filled.
void FillWinPlaceStudy(RaceModel& model, const RaceContext& ctx);

}  // namespace torvane
