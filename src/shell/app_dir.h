// The application folder (AppDir) and the data folder inside it.
//
// Every file the program keeps (settings, error log, signal-horse list, day files, bet files, ...)
// lives in the application folder. On Windows that is the executable's folder; here it is chosen,
// in this order, from: the --app-dir option, the TORVANE_APP_DIR environment variable, the
// executable's folder when the program may write there, and otherwise the per-user data folder
// ($XDG_DATA_HOME, or $HOME/.local/share, + "/torvane"). The result is absolute and lexically
// normalised, without a trailing separator. Resolving does not create the folder (start-up
// creates the data folder and with it any missing parents).
//
// The day files live in AppDir/"Data" (one folder name for the "\Data" and "\DATA" of the
// Windows program, whose file system ignored case).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kAppDirEnvironmentVariable = "TORVANE_APP_DIR";
inline constexpr std::string_view kDataFolderName = "Data";

// cli_app_dir: the --app-dir option; env_value: TORVANE_APP_DIR; xdg_data_home, home: the
// environment variables of those names. Null or empty texts count as absent; an XDG_DATA_HOME
// that is not absolute is ignored, as the XDG rules ask. When neither XDG_DATA_HOME nor HOME is
// usable, the executable's folder is returned even though it is not writable (writes will then
// report their own errors).
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* xdg_data_home, const char* home);

// The same, reading the real environment and executable folder.
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir);

// The folder of the running executable (from /proc/self/exe); the current folder when that
// cannot be read.
std::filesystem::path ExecutableDir();

// AppDir/"Data".
std::filesystem::path DataDir(const std::filesystem::path& app_dir);

}  // namespace torvane
