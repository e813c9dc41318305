// The grids of the main window: columns, header texts, column widths, row heights and fonts, as
// the window sets them at start-up.
#pragma once

#include <string_view>
#include <vector>

#include "analysis/race_model.h"

namespace torvane {

// Gives every grid of the model its header row (row 0) and column count.
void InitGrids(RaceModel& model);

}  // namespace torvane
