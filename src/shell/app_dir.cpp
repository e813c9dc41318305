/*
 * Picks the application folder from, in turn, an explicit option, an environment variable, the
 * executable's folder when it is writable, and the per-user data folder, with one implementation
 * per platform. The parameterised ResolveAppDir does the choosing from the values it is given, and
 * the one-argument overload feeds it the real environment and ExecutableDir(). Every returned path
 * passes through Normalise, which makes it absolute and drops a trailing separator.
 */
#include "shell/app_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <system_error>

#include "racing/cp932.h"

namespace torvane {
namespace {

bool Present(const char* text) { return text != nullptr && *text != '\0'; }

std::filesystem::path Normalise(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // When the current folder cannot be read, the path is kept as given, possibly still relative.
  if (ec) absolute = path;
  std::filesystem::path out = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/" (an empty last element): drop it, but keep a bare root.
  if (out.has_relative_path() && out.filename().empty()) out = out.parent_path();
  return out;
}

#ifdef _WIN32
// True when a file can be created in the folder (access() knows nothing of Windows' folder
// permissions): a probe file that is deleted when closed.
bool Writable(const std::filesystem::path& folder) {
  // The process id in the name keeps two instances from probing with the same file; CREATE_NEW
  // fails rather than open a file that already exists, and that case reads as not writable.
  const std::filesystem::path probe =
      folder / (L".torvane-write-probe-" + std::to_wstring(GetCurrentProcessId()));
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// An environment variable as UTF-8 ("" when unset).
std::string Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? Utf8Path(std::filesystem::path(value)) : std::string();
}
#endif

}  // namespace

#ifdef _WIN32
std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* appdata) {
  if (cli_app_dir && !cli_app_dir->empty()) return Normalise(*cli_app_dir);
  if (Present(env_value)) return Normalise(PathFromUtf8(env_value));
  // The probe runs only at this third choice, so setting the option or the variable avoids
  // touching the executable's folder at all.
  if (!executable_dir.empty() && Writable(executable_dir)) return Normalise(executable_dir);
  // A relative APPDATA is ignored, just as the Linux code ignores a relative XDG_DATA_HOME.
  if (Present(appdata) && PathFromUtf8(appdata).is_absolute()) {
    return Normalise(PathFromUtf8(appdata) / "Torvane");
  }
  return Normalise(executable_dir);
}

std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir) {
  // Widening each byte on its own is enough because the variable name is plain ASCII.
  const std::wstring env_name(kAppDirEnvironmentVariable.begin(), kAppDirEnvironmentVariable.end());
  const std::string env_value = Environment(env_name.c_str());
  const std::string appdata = Environment(L"APPDATA");
  return ResolveAppDir(cli_app_dir, env_value.c_str(), ExecutableDir(), appdata.c_str());
}

std::filesystem::path ExecutableDir() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A failed call falls through to the current-folder fallback below.
    if (n == 0) break;
    if (n < name.size()) {
      name.resize(n);
      std::filesystem::path exe(name);
      if (exe.has_parent_path()) return exe.parent_path();
      break;
    }
    // A result equal to the buffer size means the name was cut, so the buffer doubles (260, 520,
    // 1040, ...) and the call repeats.
    name.resize(name.size() * 2);
  }
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : current;
}
#else
bool IsSystemProgramFolder(const std::filesystem::path& folder) {
  // Normalising first lets forms such as "/usr/bin/" or "/usr/local/../bin" match the listed
  // paths.
  const std::filesystem::path normal = Normalise(folder);
  for (const char* system : {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/games",
                             "/usr/local/bin", "/usr/local/sbin", "/usr/local/games"})
    if (normal == system) return true;
  return false;
}

std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* xdg_data_home, const char* home) {
  if (cli_app_dir && !cli_app_dir->empty()) return Normalise(*cli_app_dir);
  if (Present(env_value)) return Normalise(env_value);
  if (!executable_dir.empty() && !IsSystemProgramFolder(executable_dir) &&
      ::access(executable_dir.c_str(), W_OK) == 0) {
    return Normalise(executable_dir);
  }
  if (Present(xdg_data_home) && std::filesystem::path(xdg_data_home).is_absolute()) {
    return Normalise(std::filesystem::path(xdg_data_home) / "torvane");
  }
  if (Present(home)) return Normalise(std::filesystem::path(home) / ".local" / "share" / "torvane");
  return Normalise(executable_dir);
}

std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir) {
  const std::string env_name(kAppDirEnvironmentVariable);
  return ResolveAppDir(cli_app_dir, std::getenv(env_name.c_str()), ExecutableDir(),
                       std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  // /proc/self/exe is a symbolic link to the running executable on Linux; read_symlink fails where
  // /proc is not available.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
  std::filesystem::path current = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : current;
}
#endif

std::filesystem::path DataDir(const std::filesystem::path& app_dir) {
  return app_dir / kDataFolderName;
}

}  // namespace torvane
