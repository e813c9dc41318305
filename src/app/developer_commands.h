// The developer commands of the main window ("的中", "穴的中", "統計書込", "統計計算",
// "統計コース別", "統計条件別", "統計頭数別"): loops over the loaded day's races or the listed
// days through the main window, with the outputs made by the core (export/developer_*.h).
#pragma once

#include <filesystem>
#include <functional>

#include "app/window_commands.h"
#include "export/developer_hits.h"
#include "export/developer_statistics.h"

namespace torvane::app {

// Opens a written file with the platform's default viewer. The default asks the desktop to open
// it; tests put something quiet in its place.
using DeveloperFileOpener = std::function<void(const std::filesystem::path&)>;
void SetDeveloperFileOpener(DeveloperFileOpener opener);

// "的中" (kEveryHit) and "穴的中" (kLongShotHits): every race of the loaded day of more than four
// horses selected in turn, its hits collected; with hits the lists are saved, the fragment opened
// and put on the clipboard. Returns the number of hits.
int WriteHitListCommand(WindowServices& services, HitThresholds thresholds);

// "統計書込": every listed day after 2004, from the last entry to the first, loaded in turn and
// its races' lines saved as HPupload/tokei.txt. Returns the number of lines (-1 on a failure).
int WriteStatisticsSourceCommand(WindowServices& services);

// "統計計算" and the grouped statistics: tokei.txt read, the class shares written.
void WriteWideRatioCommand(WindowServices& services);
void WriteGroupedRatioCommand(WindowServices& services, StatisticsGrouping grouping);

}  // namespace torvane::app
