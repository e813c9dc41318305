// The odds tab (オッズ表): every bet type's odds of one snapshot in combination order and in
// popularity order, the quinella/bracket comparison, and the trio page of one first horse.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Refills the whole tab for snapshot s (including the trio buttons and the trio table of horse 1).
void FillOddsTab(RaceModel& model, const RaceContext& ctx, int s);

// Refills the trio table for first horse q and snapshot s.
void FillTrioTable(RaceModel& model, const RaceContext& ctx, int q, int s);

}  // namespace torvane
