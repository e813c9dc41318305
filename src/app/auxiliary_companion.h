// The companion odds viewer's time series: "時系列ｵｯｽﾞより取得" takes both odds snapshots of every
// race of the loaded day from its files (auxiliary/companion_odds_import.h) and reloads the day;
// "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定" chooses its data folder (settings Dir/jikeiretu).
#pragma once

#include "app/window_commands.h"

namespace torvane::app {

// "時系列ｵｯｽﾞより取得": the import with its counters message, then the day reloaded.
void ImportCompanionOddsCommand(WindowServices& services);

// "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定": the folder dialog, starting at the stored folder (the application
// folder when none is stored); a confirmed folder is stored.
void ChooseCompanionFolderCommand(WindowServices& services);

}  // namespace torvane::app
