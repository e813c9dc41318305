// Registration of the acquisition commands: the stored-data download, the odds schedule, the
// automatic and quick odds, the time settings, the results download and the results window, and
// the service's odds time series into the odds archive. Their
// state (timers, busy flags, the results window) lives in one AcquisitionCenter under the main
// window.
#include "app/acquisition_center.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/window_commands.h"

namespace torvane::app {

void RegisterAcquisitionCommands(CommandTable& commands, WindowServices& services) {
  // Owned by the main window (its QObject parent), made and destroyed with it.
  auto* center = new AcquisitionCenter(services, &services.window);
  commands[Tr("JVデータ取得")] = [center] { center->OpenDownloadWindow(); };
  commands[Tr("ｵｯｽﾞ手動取得")] = [center] { center->OpenOddsSchedule(); };
  commands[Tr("ｵｯｽﾞ自動取得")] = [center] { center->AutoCheckClicked(); };
  commands[Tr("速報ｵｯｽﾞ")] = [center] { center->QuickOdds(); };
  commands[Tr("ﾃﾞｰﾀ取得時刻設定")] = [center] { center->OpenTimeSettings(); };
  commands[Tr("結果情報 取得")] = [center] { center->DownloadResults(); };
  commands[Tr("結果情報 表示")] = [center] { center->ShowResultsWindow(); };
  commands[Tr("時系列ｵｯｽﾞを履歴へ取込")] = [center] { center->ImportServiceSeries(); };
}

}  // namespace torvane::app
