// The application folder (AppDir) and the data folder inside it.
//
// Every file the program keeps (settings, error log, signal-horse list, day files, bet files, ...)
// lives in the application folder. It is chosen, in this order, from: the --app-dir option, the
// TORVANE_APP_DIR environment variable, the executable's folder when the program may write there
// (on Linux never a system program folder such as /usr/bin, where the package installs it, even
// for root), and otherwise the per-user data folder: on Linux $XDG_DATA_HOME, or
// $HOME/.local/share, + "/torvane"; on Windows %APPDATA%\Torvane. The result is absolute and
// lexically normalised, without a trailing separator. Resolving does not create the folder
// (start-up creates the data folder and with it any missing parents). On Windows the environment
// is read as UTF-16 and the executable's folder comes from GetModuleFileNameW, so Japanese folder
// names work whatever the ANSI code page.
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

#ifdef _WIN32
// cli_app_dir: the --app-dir option; env_value: TORVANE_APP_DIR; appdata: %APPDATA% (both UTF-8).
// Null or empty texts count as absent. When APPDATA is not usable either, the executable's folder
// is returned even though it is not writable (writes will then report their own errors).
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* appdata);
#else
// cli_app_dir: the --app-dir option; env_value: TORVANE_APP_DIR; xdg_data_home, home: the
// environment variables of those names. Null or empty texts count as absent; an XDG_DATA_HOME
// that is not absolute is ignored, as the XDG rules ask. When neither XDG_DATA_HOME nor HOME is
// usable, the executable's folder is returned even though it is not writable (writes will then
// report their own errors).
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* xdg_data_home, const char* home);
#endif

#ifndef _WIN32
// True for the folders of installed programs (/usr/bin, /usr/local/bin, /bin, ...), which are
// never the application folder.
bool IsSystemProgramFolder(const std::filesystem::path& folder);
#endif

// The same, reading the real environment and executable folder.
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir);

// The folder of the running executable (from /proc/self/exe, on Windows GetModuleFileNameW); the
// current folder when that cannot be read.
std::filesystem::path ExecutableDir();

// AppDir/"Data".
std::filesystem::path DataDir(const std::filesystem::path& app_dir);

}  // namespace torvane
