// The developer commands of the main window, registered only when the developer marker file was
// found at start-up (the window shows their buttons and menu only then, too).
#include "app/developer_commands.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "app/window_commands.h"

namespace torvane::app {

void RegisterDeveloperCommands(CommandTable& commands, WindowServices& services) {
  if (!services.controller.startup().developer_marker) return;
  WindowServices* s = &services;
  commands[Tr("的中")] = [s] { WriteHitListCommand(*s, kEveryHit); };
  commands[Tr("穴的中")] = [s] { WriteHitListCommand(*s, kLongShotHits); };
  commands[Tr("統計書込")] = [s] { WriteStatisticsSourceCommand(*s); };
  commands[Tr("統計計算")] = [s] { WriteWideRatioCommand(*s); };
  commands[Tr("統計コース別")] = [s] {
    WriteGroupedRatioCommand(*s, StatisticsGrouping::Course);
  };
  commands[Tr("統計条件別")] = [s] {
    WriteGroupedRatioCommand(*s, StatisticsGrouping::Condition);
  };
  commands[Tr("統計頭数別")] = [s] { WriteGroupedRatioCommand(*s, StatisticsGrouping::Horses); };
}

}  // namespace torvane::app
