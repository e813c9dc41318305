// The race signals: the second half of the analysis step, run when the race has a second win
// snapshot. From the finished analysis table (StringGrid10) and the race's figures it picks the
// axis horse (jikuLabel) and the basic bets (StringGrid11 本命, StringGrid13 中穴, StringGrid12 穴),
// flags the attention races (StaticText8) with their ★ and ※ horses (Label1656, Label1658), marks
// the user's signal horses ("hit"), and shows the MR signal (StaticText11, StaticText12), the
// long-shot signals (StaticText13, StringGrid14 columns 2 and 4) and the reliability values
// (StaticText19, StaticText20).
#pragma once

#include <cstddef>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Columns of the analysis table (StringGrid10).
namespace table_col {
inline constexpr size_t kBracket = 0, kNumber = 1, kMark = 2, kName = 3, kJockey = 4, kWeight = 5;
inline constexpr size_t kTanOz = 6, kFukuOz = 7, kTanTokuhyo = 8, kUmarenTokuhyo = 9;
inline constexpr size_t kUmaren20 = 10, kTanNinki = 11, kFukuNinki = 12, kUmarenTokuhyoNinki = 13;
inline constexpr size_t kHit = 14;
inline constexpr size_t kCount = 15;
}  // namespace table_col

// Columns of the long-shot signal table (StringGrid14).
namespace longshot_col {
inline constexpr size_t kBracket = 0, kNumber = 1, kAxisMark = 2, kFrequency = 3, kOdds = 4,
                        kName = 5;
inline constexpr size_t kCount = 6;
}  // namespace longshot_col

// Empties every label the race signals write.
void ClearRaceSignalLabels(RaceModel& model);

// The three basic-bet tables back to one placeholder row: "" and two full-width spaces.
void ResetBasicBetTables(RaceModel& model);

// Runs the race signals of a race whose working snapshot is 2. The analysis table must hold one
// row per registered horse in horse-number order (row h is horse h), as the analysis step leaves
// it before any sort; the labels and tables must have been cleared first.
void RunRaceSignals(RaceModel& model, const RaceContext& ctx);

}  // namespace torvane
