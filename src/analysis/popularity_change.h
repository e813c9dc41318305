// The popularity-change tab (人気変動): how far each horse's win and place ranks moved between the
// two snapshots (distribution and 本命指数), and the five most popular horses and combinations of
// the second snapshot with their odds differences.
#pragma once

#include <array>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Horses per rank change 0, 1, …, 5 and "6以上" (index 6).
struct ChangeDistribution {
  std::array<int, 7> tan{};
  std::array<int, 7> fuku{};
};

// Resets and refills the whole tab (families Hendo…, label Label2291) and returns the
// distribution it shows, for the distribution chart.
ChangeDistribution FillPopularityChange(RaceModel& model, const RaceContext& ctx);

// Empties the whole tab (a race too small for the graphs step shows no analysis there rather
// than the previous race's).
void ClearPopularityChange(RaceModel& model);

// 本命指数: (place changes 0 and 1) / registered horses × 100 − 1, never below 0.
double HonmeiIndex(const ChangeDistribution& d, int horses);

}  // namespace torvane
