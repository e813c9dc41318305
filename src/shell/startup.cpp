#include "shell/startup.h"

#include <system_error>
#include <utility>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"

namespace torvane {
namespace {

// A marker counts when a file (not a folder) of that name is there.
bool MarkerPresent(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

// Dir/jikeiretu; when it is blank, the companion viewer's install folder from the registry
// + "\Data" is stored there. The registry is only read.
std::string LookUpCompanionFolder(StartupState& state, const Registry& registry) {
  std::string stored = Read(state.settings, kDirJikeiretu);
  if (!IsBlank(stored)) return stored;
  std::optional<std::string> app_path =
      registry.ReadString(kCompanionUninstallKey, kCompanionAppPathValue);
  if (!app_path || IsBlank(*app_path)) return stored;
  std::string folder = *app_path + "\\Data";
  std::string error;
  if (!Write(state.settings, kDirJikeiretu, folder, &error)) {
    state.problems.push_back("cannot store the companion folder: " + error);
  }
  return folder;
}

}  // namespace

StartupState::StartupState(std::filesystem::path dir)
    : app_dir(std::move(dir)), settings(SettingsFilePath(app_dir)), error_log(app_dir) {}

StartupState StartUp(const std::filesystem::path& app_dir, const Clock& clock,
                     const Registry& registry) {
  StartupState state(app_dir);

  state.companion_folder = LookUpCompanionFolder(state, registry);

  // The data folder (and with it a missing application folder).
  const std::filesystem::path data_dir = DataDir(app_dir);
  std::error_code create_error;
  std::filesystem::create_directories(data_dir, create_error);
  std::error_code ec;
  state.data_dir_ready = std::filesystem::is_directory(data_dir, ec);
  // Day files half-written by a program that was killed: the files themselves are whole.
  if (state.data_dir_ready) RemoveStaleTemporaries(data_dir);
  if (!state.data_dir_ready) {
    state.problems.push_back("cannot create the data folder " + Utf8Path(data_dir) +
                             (create_error ? ": " + create_error.message() : std::string()));
  }

  std::string error;
  if (!state.error_log.StartUp(clock, &error)) {
    state.problems.push_back("error log: " + error);
  }

  error.clear();
  if (!state.signal_horses.Load(app_dir / kSignalHorseFileName, &error)) {
    state.problems.push_back("signal-horse list: " + error);
  }

  state.close_list_after_load = Read(state.settings, kDatalistClose);

  // The day list (newest day first) is filled from the data folder by the GUI / CLI here.

  state.srf_target_payout = Read(state.settings, kSRFsimMokuhyoHai);
  state.srf_ticket_count = Read(state.settings, kSRFsimKaitensu);

  state.continuous_load_marker = MarkerPresent(app_dir / kContinuousLoadMarkerName);
  state.developer_marker = MarkerPresent(app_dir / kDeveloperMarkerName);
  return state;
}

}  // namespace torvane
