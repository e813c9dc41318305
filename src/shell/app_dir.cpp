#include "shell/app_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace torvane {
namespace {

bool Present(const char* text) { return text != nullptr && *text != '\0'; }

std::filesystem::path Normalise(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  std::filesystem::path out = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/" (an empty last element): drop it, but keep a bare root.
  if (out.has_relative_path() && out.filename().empty()) out = out.parent_path();
  return out;
}

}  // namespace

std::filesystem::path ResolveAppDir(const std::optional<std::filesystem::path>& cli_app_dir,
                                    const char* env_value,
                                    const std::filesystem::path& executable_dir,
                                    const char* xdg_data_home, const char* home) {
  if (cli_app_dir && !cli_app_dir->empty()) return Normalise(*cli_app_dir);
  if (Present(env_value)) return Normalise(env_value);
  if (!executable_dir.empty() && ::access(executable_dir.c_str(), W_OK) == 0) {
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
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
  std::filesystem::path current = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : current;
}

std::filesystem::path DataDir(const std::filesystem::path& app_dir) {
  return app_dir / kDataFolderName;
}

}  // namespace torvane
