#include "shell/app_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;

TEST(AppDirTest, ResolutionOrder) {
  ScratchDir scratch;
  const std::string writable = scratch.path().string();
  const std::string missing = (scratch / "no-such-folder").string();  // not writable
  const std::filesystem::path cwd = std::filesystem::current_path();
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> cli;
    const char* env;
    std::string exe;
    const char* xdg;
    const char* home;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"option first", "/opt/a", "/env", writable, "/xdg", "/home/u", "/opt/a"},
      {"then the environment", std::nullopt, "/env/b", writable, "/xdg", "/home/u", "/env/b"},
      {"empty option and variable are absent", std::filesystem::path(), "", writable, "/xdg",
       "/home/u", writable},
      {"then a writable executable folder", std::nullopt, nullptr, writable, "/xdg", "/home/u",
       writable},
      {"then XDG_DATA_HOME", std::nullopt, nullptr, missing, "/xdg", "/home/u", "/xdg/torvane"},
      {"then HOME", std::nullopt, nullptr, missing, nullptr, "/home/u",
       "/home/u/.local/share/torvane"},
      {"empty XDG_DATA_HOME", std::nullopt, nullptr, missing, "", "/home/u",
       "/home/u/.local/share/torvane"},
      {"relative XDG_DATA_HOME ignored", std::nullopt, nullptr, missing, "data", "/home/u",
       "/home/u/.local/share/torvane"},
      {"nothing usable: the executable folder", std::nullopt, nullptr, missing, nullptr, nullptr,
       missing},
      {"normalised, no trailing separator", "/opt/./a/../b//c/", nullptr, writable, nullptr,
       nullptr, "/opt/b/c"},
      {"relative option made absolute", "rel/x", nullptr, writable, nullptr, nullptr,
       cwd / "rel/x"},
      {"relative variable made absolute", std::nullopt, "rel/y/", writable, nullptr, nullptr,
       cwd / "rel/y"},
      {"root stays root", "/", nullptr, writable, nullptr, nullptr, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveAppDir(c.cli, c.env, c.exe, c.xdg, c.home), c.expected);
  }
}

TEST(AppDirTest, ExecutableDirIsTheTestBinarysFolder) {
  std::filesystem::path dir = ExecutableDir();
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_TRUE(std::filesystem::exists(dir / "core_tests"));
}

TEST(AppDirTest, DataFolderIsInsideTheApplicationFolder) {
  EXPECT_EQ(DataDir("/opt/torvane"), std::filesystem::path("/opt/torvane/Data"));
}

}  // namespace
}  // namespace torvane
