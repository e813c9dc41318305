/*
 * Tests StartUp, which takes an application folder, a clock and a registry reader and returns a
 * StartupState. It makes the Data folder and starts the error log with a start-time line and the
 * folder path. It reads the stored settings and the signal horse list, looks for two marker files,
 * and resolves the companion folder from settings or the registry. It also sweeps temporaries of
 * dead writers from Data. A Data folder that cannot be made is recorded in problems while
 * everything else still runs. MapRegistry lets a test set values and count reads.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/scratch_dir.h"
#include "shell/settings_keys.h"

namespace torvane {
namespace {

using test::ScratchDir;

// Every test starts at 2024/06/02 08:30:00, the time that appears in the first error log line.
const FixedClock kClock({2024, 6, 2, 8, 30, 0});

TEST(StartupTest, FreshFolder) {
  ScratchDir scratch;
  const std::filesystem::path app_dir = scratch / "app";  // not there yet
  // StartUp creates the missing application folder together with its Data folder.
  StartupState state = StartUp(app_dir, kClock, NoRegistry());

  EXPECT_EQ(state.app_dir, app_dir);
  EXPECT_TRUE(state.data_dir_ready);
  EXPECT_TRUE(std::filesystem::is_directory(app_dir / "Data"));
  EXPECT_TRUE(state.problems.empty());
  EXPECT_EQ(state.error_log.lines(),
            (std::vector<std::string>{std::string(CP932("ソフト起動：")) + "2024/06/02 08:30:00",
                                      app_dir.string()}));
  EXPECT_TRUE(std::filesystem::exists(app_dir / "ErrorLog.txt"));
  EXPECT_TRUE(state.signal_horses.empty());
  EXPECT_EQ(state.companion_folder, "");
  EXPECT_FALSE(state.close_list_after_load);
  // With no settings file these are the table defaults: a 10000 target payout and 50 tickets.
  EXPECT_EQ(state.srf_target_payout, 10000);
  EXPECT_EQ(state.srf_ticket_count, 50);
  EXPECT_FALSE(state.continuous_load_marker);
  EXPECT_FALSE(state.developer_marker);
  // Nothing to store: the settings file is not created.
  EXPECT_EQ(state.settings.path(), app_dir / "torvane.ini");
  EXPECT_FALSE(std::filesystem::exists(app_dir / "torvane.ini"));
}

TEST(StartupTest, ReadsStoredSettingsAndTheSignalHorseList) {
  ScratchDir dir;
  // close=1 turns on close_list_after_load, and the two SRFsim keys replace the 10000 and 50
  // defaults.
  dir.Put("torvane.ini",
          "[datalist]\r\nclose=1\r\n[SRFsim]\r\nMokuhyoHai=30000\r\nKaitensu=120\r\n");
  dir.Put("memoba.mem", std::string(CP932("ディープ\r\nアーモンド\r\n")));
  std::filesystem::create_directory(dir / "Data");
  // An existing day file in Data must come through start-up unchanged.
  dir.Put("Data/20240602.jvRA", "x");

  StartupState state = StartUp(dir.path(), kClock, NoRegistry());
  EXPECT_TRUE(state.problems.empty());
  EXPECT_TRUE(state.close_list_after_load);
  EXPECT_EQ(state.srf_target_payout, 30000);
  EXPECT_EQ(state.srf_ticket_count, 120);
  // The list is sorted on load: アーモンド (0x83 0x41 first) comes before ディープ (0x83 0x66 first),
  // although the file has them the other way round.
  EXPECT_EQ(state.signal_horses.names(),
            (std::vector<std::string>{std::string(CP932("アーモンド")),
                                      std::string(CP932("ディープ"))}));
  EXPECT_EQ(dir.Get("Data/20240602.jvRA"), "x");
}

TEST(StartupTest, DeveloperMarkersActIndependently) {
  struct Case {
    bool kaishu;
    bool developer;
  };
  // All four combinations, so each marker is shown to be detected without depending on the other.
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.kaishu) + std::to_string(c.developer));
    ScratchDir dir;
    if (c.kaishu) dir.Put("makeKaishuFile.data", "");
    if (c.developer) dir.Put("GhpbmnVmwxuimUqve.qgn", "");
    StartupState state = StartUp(dir.path(), kClock, NoRegistry());
    EXPECT_EQ(state.continuous_load_marker, c.kaishu);
    EXPECT_EQ(state.developer_marker, c.developer);
  }
}

TEST(StartupTest, MarkerFolderIsNoMarker) {
  ScratchDir dir;
  // A folder under the marker's name does not count; only a file does.
  std::filesystem::create_directory(dir / "GhpbmnVmwxuimUqve.qgn");
  EXPECT_FALSE(StartUp(dir.path(), kClock, NoRegistry()).developer_marker);
}

TEST(StartupTest, CompanionFolderLookUp) {
  const std::string key(kCompanionUninstallKey);
  const std::string value_name(kCompanionAppPathValue);
  struct Case {
    const char* name;
    std::optional<std::string> stored;    // Dir/jikeiretu before start-up
    std::optional<std::string> registry;  // the installer's App Path
    std::string expected;
    bool registry_read;
    std::string file_after;  // "<missing>": no settings file
  };
  // A non-blank stored value is used and the registry is never read. A blank or absent one leads
  // to the registry value under the exact key, with \Data appended. A found folder is written back
  // to the settings file, while a blank result leaves the file as it was, or absent. Blank means
  // whitespace only, on either side.
  const Case cases[] = {
      {"nothing anywhere", std::nullopt, std::nullopt, "", true, "<missing>"},
      {"found in the registry", std::nullopt, "C:\\Program Files\\Velmora",
       "C:\\Program Files\\Velmora\\Data", true,
       "[Dir]\r\njikeiretu=C:\\Program Files\\Velmora\\Data\r\n"},
      {"blank registry value", std::nullopt, "   ", "", true, "<missing>"},
      {"stored value wins", "D:\\odds", "C:\\Velmora", "D:\\odds", false,
       "[Dir]\r\njikeiretu=D:\\odds\r\n"},
      {"blank stored value", "  ", "C:\\Velmora", "C:\\Velmora\\Data", true,
       "[Dir]\r\njikeiretu=C:\\Velmora\\Data\r\n"},
      {"blank stored value, no registry", "", std::nullopt, "", true, "[Dir]\r\njikeiretu=\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.stored) dir.Put("torvane.ini", "[Dir]\r\njikeiretu=" + *c.stored + "\r\n");
    MapRegistry registry;
    // A near miss that must not be taken: same value under a different key.
    registry.Set("SOFTWARE\\Velmora", value_name, "C:\\wrong");
    if (c.registry) registry.Set(key, value_name, *c.registry);

    StartupState state = StartUp(dir.path(), kClock, registry);
    EXPECT_EQ(state.companion_folder, c.expected);
    // read_count tells whether StartUp asked the registry at all.
    EXPECT_EQ(registry.read_count() > 0, c.registry_read);
    EXPECT_EQ(dir.Get("torvane.ini"), c.file_after);
    EXPECT_TRUE(state.problems.empty());
  }
}

TEST(StartupTest, DataFolderThatCannotBeMadeIsNotedAndStartUpGoesOn) {
  ScratchDir dir;
  // A plain file named Data blocks the folder from being made.
  dir.Put("Data", "a file in the way");
  dir.Put("memoba.mem", "Horse\r\n");
  StartupState state = StartUp(dir.path(), kClock, NoRegistry());
  EXPECT_FALSE(state.data_dir_ready);
  // Exactly one problem, naming Data. The log still gets its two start lines, and the horse list
  // and defaults are still read.
  ASSERT_EQ(state.problems.size(), 1u);
  EXPECT_NE(state.problems[0].find("Data"), std::string::npos);
  EXPECT_EQ(state.error_log.lines().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "ErrorLog.txt"));
  EXPECT_EQ(state.signal_horses.names(), (std::vector<std::string>{"Horse"}));
  EXPECT_EQ(state.srf_ticket_count, 50);
}

// Temporaries of writes cut short by a killed process are swept from the data folder at start-up;
// those of a running process (this one) and names that only look alike stay.
TEST(StartupTest, StaleTemporariesOfKilledWritersAreRemoved) {
  ScratchDir scratch;
  const std::filesystem::path data = scratch / "app" / "Data";
  std::filesystem::create_directories(data);
#ifdef _WIN32
  // Runs a short cmd.exe and waits for it to end, so its process id no longer belongs to a running
  // process.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  wchar_t command[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);  // a pid that no longer runs
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  const std::string dead = std::to_string(process.dwProcessId);
  const std::string live = std::to_string(GetCurrentProcessId());
#else
  // The child exits at once and is reaped by waitpid, giving a pid of a process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // a pid that no longer runs
  const std::string dead = std::to_string(child), live = std::to_string(getpid());
#endif
  // Only a non-empty stem followed by .tmp, the dead pid, '-' and digits is removed. The live pid,
  // a missing, empty or non-numeric part after '-', and an empty stem all stay.
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"2026年06月06日.jvO5.tmp" + dead + "-12345", true},
      {"2026年06月06日.jvRA.tmp" + live + "-12345", false},
      {"2026年06月06日.jvRA", false},
      {"notes.tmp" + dead, false},
      {"notes.tmp" + dead + "-", false},
      {"notes.tmp" + dead + "-1x", false},
      {".tmp" + dead + "-1", false},
  };
  // The sweep goes by names alone, so every case is written the same way with content "x".
  for (const Case& c : cases) ASSERT_TRUE(WriteFileAtomic(data / c.name, "x"));
  // The returned state is not needed; only what is left in Data is checked.
  StartUp(scratch / "app", kClock, NoRegistry());
  for (const Case& c : cases)
    EXPECT_EQ(!std::filesystem::exists(data / c.name), c.removed) << c.name;
}

}  // namespace
}  // namespace torvane
