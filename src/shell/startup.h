// The window-free part of bringing the program up.
//
// StartUp does, in order, what the main window's creation does apart from building windows:
// the companion-folder look-up, the data folder, the error log, the signal-horse list, the
// "close the day list after loading" flag, the two developer markers and the trio-simulation
// values. Nothing here is fatal: a step that fails is noted in the state and start-up goes on.
// Window placement, grid set-up and the day list are left to the GUI / CLI.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/clock.h"
#include "shell/error_log.h"
#include "shell/registry.h"
#include "shell/settings_file.h"
#include "shell/signal_horse_list.h"

namespace torvane {

// Developer marker files in the application folder; only their existence counts.
inline constexpr std::string_view kContinuousLoadMarkerName = "makeKaishuFile.data";
inline constexpr std::string_view kDeveloperMarkerName = "GhpbmnVmwxuimUqve.qgn";

// Where the companion viewer's installer records its folder (below HKEY_LOCAL_MACHINE).
inline constexpr std::string_view kCompanionUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora for JRA-VAN Data Lab._is1";
inline constexpr std::string_view kCompanionAppPathValue = "Inno Setup: App Path";

struct StartupState {
  // Settings file, error log and list addressed in app_dir; nothing is read yet.
  explicit StartupState(std::filesystem::path app_dir);

  std::filesystem::path app_dir;
  SettingsFile settings;
  ErrorLog error_log;
  SignalHorseList signal_horses;

  // Dir/jikeiretu after the look-up (CP932): the stored value, or the companion viewer's folder
  // + "\Data" when it was found in the registry, or empty.
  std::string companion_folder;
  // AppDir/Data exists (it was there or has been created); when false the day list stays empty.
  bool data_dir_ready = false;
  // "makeKaishuFile.data" exists: the day list offers "連続読込".
  bool continuous_load_marker = false;
  // "GhpbmnVmwxuimUqve.qgn" exists: the developer buttons and menu are shown.
  bool developer_marker = false;
  // datalist/close: menu tick "読込後、ﾃﾞｰﾀﾘｽﾄを消す".
  bool close_list_after_load = false;
  // SRFsim/MokuhyoHai and SRFsim/Kaitensu: the trio simulation's spin values.
  int srf_target_payout = 0;
  int srf_ticket_count = 0;

  // Steps that failed but did not stop start-up, one UTF-8 sentence each.
  std::vector<std::string> problems;
};

// app_dir: the resolved application folder (see app_dir.h).
StartupState StartUp(const std::filesystem::path& app_dir, const Clock& clock,
                     const Registry& registry);

}  // namespace torvane
