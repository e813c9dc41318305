/*
 * Checks how ResolveAppDir picks the application folder from a command-line option, an environment
 * variable, the executable's folder and a per-user data location. Windows has its own table, which
 * falls back to APPDATA, and other systems use a table that falls back to XDG_DATA_HOME and then
 * HOME. Every input is passed as an argument, so the expected values do not depend on the
 * machine's real environment. The scratch folder stands for a writable executable folder, and a
 * child of it that is never created stands for one that cannot be written. It also checks
 * ExecutableDir and DataDir.
 */
#include "shell/app_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "racing/cp932.h"
#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;

#ifdef _WIN32
// The order tried is the option, then the variable, then the executable folder if writable, then
// APPDATA joined with Torvane. When none of these can be used, the executable folder is returned
// even though it cannot be written.
TEST(AppDirTest, ResolutionOrder) {
  ScratchDir scratch;
  const std::filesystem::path writable = scratch.path();
  const std::filesystem::path missing = scratch / "no-such-folder";  // not writable
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The cases keep appdata.c_str(), so this string must outlive the table. It is absolute and
  // under the scratch folder, so the APPDATA case can expect scratch/Roaming/Torvane.
  const std::string appdata = Utf8Path(scratch / "Roaming");
  struct Case {
    const char* name;
    // nullopt means no option was given. The third case shows that an empty path counts as absent
    // too, as does an empty variable.
    std::optional<std::filesystem::path> cli;
    const char* env;
    std::filesystem::path exe;
    const char* appdata;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"option first", "C:\\opt\\a", "C:\\env", writable, appdata.c_str(), "C:\\opt\\a"},
      {"then the environment", std::nullopt, "C:\\env\\b", writable, appdata.c_str(),
       "C:\\env\\b"},
      {"empty option and variable are absent", std::filesystem::path(), "", writable,
       appdata.c_str(), writable},
      {"then a writable executable folder", std::nullopt, nullptr, writable, appdata.c_str(),
       writable},
      {"then APPDATA", std::nullopt, nullptr, missing, appdata.c_str(), scratch / "Roaming" / "Torvane"},
      {"relative APPDATA ignored", std::nullopt, nullptr, missing, "Roaming", missing},
      {"nothing usable: the executable folder", std::nullopt, nullptr, missing, nullptr, missing},
      {"normalised, no trailing separator", "C:\\opt\\.\\a\\..\\b\\\\c\\", nullptr, writable,
       nullptr, "C:\\opt\\b\\c"},
      {"relative option made absolute", "rel\\x", nullptr, writable, nullptr, cwd / "rel" / "x"},
      {"a Japanese variable is read as UTF-8", std::nullopt, "C:\\競馬\\データ", writable, nullptr,
       PathFromUtf8("C:\\競馬\\データ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Paths compare by their text, so each expected value is written already normalised and
    // without a trailing separator.
    EXPECT_EQ(ResolveAppDir(c.cli, c.env, c.exe, c.appdata), c.expected);
  }
}
#else
// Here the executable folder comes as a string. After it, XDG_DATA_HOME joined with torvane is
// tried, then HOME joined with .local/share/torvane. An empty or relative XDG_DATA_HOME falls
// through to HOME.
TEST(AppDirTest, ResolutionOrder) {
  ScratchDir scratch;
  const std::string writable = scratch.path().string();
  const std::string missing = (scratch / "no-such-folder").string();  // not writable
  // This creates a real folder ending in usr/bin inside the scratch folder. The last case uses it
  // to show that only the installed locations /usr/bin and /usr/local/bin are skipped, not every
  // path ending in usr/bin.
  std::filesystem::create_directories(scratch / "usr" / "bin");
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
  // '/' must stay '/' rather than lose its only separator to the trailing-separator rule. A
  // relative option or variable is joined to the current folder, so rel/y/ becomes cwd/rel/y.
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
      // Installed by the package: the program folder is skipped even when root may write there.
      {"installed in /usr/bin: XDG_DATA_HOME", std::nullopt, nullptr, "/usr/bin", "/xdg",
       "/home/u", "/xdg/torvane"},
      {"installed in /usr/local/bin/: HOME", std::nullopt, nullptr, "/usr/local/bin/", nullptr,
       "/home/u", "/home/u/.local/share/torvane"},
      {"installed, nothing usable: the program folder", std::nullopt, nullptr, "/usr/bin",
       nullptr, nullptr, "/usr/bin"},
      {"a folder named bin elsewhere is the build's", std::nullopt, nullptr,
       (scratch / "usr" / "bin").string(), "/xdg", "/home/u", scratch / "usr" / "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveAppDir(c.cli, c.env, c.exe, c.xdg, c.home), c.expected);
  }
}
#endif

// This only checks that the path is absolute and holds the test binary under its build name:
// core_tests, or core_tests.exe on Windows.
TEST(AppDirTest, ExecutableDirIsTheTestBinarysFolder) {
  std::filesystem::path dir = ExecutableDir();
  EXPECT_TRUE(dir.is_absolute());
#ifdef _WIN32
  EXPECT_TRUE(std::filesystem::exists(dir / "core_tests.exe"));
#else
  EXPECT_TRUE(std::filesystem::exists(dir / "core_tests"));
#endif
}

TEST(AppDirTest, DataFolderIsInsideTheApplicationFolder) {
  // DataDir joins Data to the given folder, and the result is compared as a path.
  EXPECT_EQ(DataDir("/opt/torvane"), std::filesystem::path("/opt/torvane/Data"));
}

}  // namespace
}  // namespace torvane
