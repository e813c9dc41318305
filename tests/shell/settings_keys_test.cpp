/*
 * Checks the table of typed settings that Read and Write use on a SettingsFile. Section/key pairs
 * must be distinct ignoring ASCII case, a missing file reads as each entry's default without being
 * created, the last download time defaults relative to an injected clock, and values written
 * through the table read back. Each test opens the path SettingsFilePath gives for a scratch
 * folder.
 */
#include "shell/settings_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/cp932_text.h"
#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;

TEST(SettingsKeysTest, EverySettingHasItsOwnSectionAndKey) {
  std::vector<std::pair<std::string_view, std::string_view>> names;
  for (const auto& s : AllIntegerSettings()) names.emplace_back(s.section, s.key);
  for (const auto& s : AllBoolSettings()) names.emplace_back(s.section, s.key);
  for (const auto& s : AllStringSettings()) names.emplace_back(s.section, s.key);
  for (const auto& s : AllDateTimeSettings()) names.emplace_back(s.section, s.key);
  // Each pair is compared once, since j starts after i; the message names the first member of a
  // clashing pair.
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      // A clash needs both section and key to match ignoring ASCII case, so one key may appear
      // under two sections.
      EXPECT_FALSE(EqualsIgnoreAsciiCase(names[i].first, names[j].first) &&
                   EqualsIgnoreAsciiCase(names[i].second, names[j].second))
          << names[i].first << "/" << names[i].second;
    }
  }
}

TEST(SettingsKeysTest, MissingFileGivesTheTableDefaults) {
  ScratchDir dir;
  SettingsFile settings(SettingsFilePath(dir.path()));
  EXPECT_EQ(settings.path(), dir / "torvane.ini");
  for (const auto& s : AllIntegerSettings()) {
    EXPECT_EQ(Read(settings, s), s.default_value) << s.section << "/" << s.key;
  }
  EXPECT_FALSE(Read(settings, kDatalistClose));
  EXPECT_EQ(Read(settings, kDirJikeiretu), "");
  // Reading never creates the file.
  EXPECT_FALSE(std::filesystem::exists(settings.path()));
}

TEST(SettingsKeysTest, LastDownloadTimeDefaultsToEightDaysAgo) {
  ScratchDir dir;
  SettingsFile settings(SettingsFilePath(dir.path()));
  FixedClock clock({2024, 3, 1, 10, 5, 6});
  // Eight days before 2024/03/01 is 2024/02/22, counting back over the leap day 02/29; the time of
  // day is kept.
  EXPECT_EQ(Read(settings, kJvDataGetLastTime, clock), "2024/02/22 10:05:06");

  ASSERT_TRUE(Write(settings, kJvDataGetLastTime, JapanTime{2024, 2, 29, 23, 0, 1}));
  EXPECT_EQ(Read(settings, kJvDataGetLastTime, clock), "2024/02/29 23:00:01");
  // Only the written key is stored, as a section line and a key line ending in CRLF.
  EXPECT_EQ(dir.Get("torvane.ini"), "[JvDataGet]\r\nLastTime=2024/02/29 23:00:01\r\n");
}

TEST(SettingsKeysTest, WritesReadBackThroughTheTable) {
  ScratchDir dir;
  SettingsFile settings(SettingsFilePath(dir.path()));
  ASSERT_TRUE(Write(settings, kTimeFirst, 1005));
  ASSERT_TRUE(Write(settings, kDatalistClose, true));
  ASSERT_TRUE(Write(settings, kDirJikeiretu, "C:\\x\\Data"));
  EXPECT_EQ(Read(settings, kTimeFirst), 1005);
  // Never written, so it reads as its table default even though the key beside it holds 1005.
  EXPECT_EQ(Read(settings, kTimeSecond), 20);
  EXPECT_TRUE(Read(settings, kDatalistClose));
  EXPECT_EQ(Read(settings, kDirJikeiretu), "C:\\x\\Data");
}

}  // namespace
}  // namespace torvane
