// Import of the companion viewer's odds time series: which record becomes a snapshot, the file
// names taken from the race card, the lines replaced in the day's odds files, the counters and
// their message, and the refusals.
#include "auxiliary/companion_odds_import.h"

#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::OddsRecord;
using test::Put;

constexpr std::string_view kDate = test::SmallDay::kDate;  // 2006-01-15, 中山 (06)

// An O1 record of race 1 announced at hhmm on the meeting day, or on another day.
std::string At(std::string_view hhmm, int kind = 1) { return OddsRecord(kind, Key(kDate, "06", 1), hhmm); }
// Writes "0114" at byte 28, which the cases below treat as moving the record off the meeting day
// 0115.
std::string DayBefore(std::string_view hhmm) {
  std::string line = At(hhmm);
  Put(line, 28, "0114");
  return line;
}

// Each case gives the index of the chosen line, or nullopt. With planned 0940, lines at 0900, 0935
// and 0950 are 40, 5 and 10 minutes away, so index 1 is chosen. 0000 to 1639 is 999 minutes and is
// taken; 1640 is 1000 minutes and is not. For the second snapshot with planned time 0000 or blank,
// the last line strictly before post 1500 is taken: 1450.
TEST(CompanionOddsImport, ChoosesTheRecordClosestToThePlannedTime) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int snapshot;
    const char* planned;
    const char* post;
    std::optional<size_t> chosen;
  } cases[] = {
      {"closest", {At("0900"), At("0935"), At("0950")}, 1, "0940", "1500", 1},
      {"a tie keeps the earlier line", {At("0930"), At("0950")}, 1, "0940", "1500", 0},
      {"only the meeting day counts", {DayBefore("0940"), At("1200")}, 1, "0940", "1500", 1},
      {"nothing on the meeting day", {DayBefore("0940"), DayBefore("0941")}, 1, "0940", "1500",
       std::nullopt},
      {"999 minutes away is taken", {At("1639")}, 1, "0000", "1500", 0},
      {"1000 minutes away never", {At("1640")}, 1, "0000", "1500", std::nullopt},
      {"second at 0000: the last before post",
       {At("1400"), At("1450"), At("1500"), At("1510")}, 2, "0000", "1500", 1},
      {"second at 0000, blank planned time alike",
       {At("1400"), At("1450"), At("1500")}, 2, "    ", "1500", 1},
      {"second at 0000, nothing before post: the closest stays",
       {At("1500"), At("1510")}, 2, "0000", "1500", 0},
      {"first at 0000 is not the post rule", {At("0100"), At("1450")}, 1, "0000", "1500", 0},
      {"short and foreign lines are passed over",
       {std::string("O1"), At("0940", 2), At("1000")}, 1, "0940", "1500", 2},
  };
  // The second argument is the kind asked for, so the O2 line in the last case counts as foreign.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCompanionRecord(c.lines, 1, c.snapshot, c.planned, c.post), c.chosen)
        << c.name;
  }
}

TEST(CompanionOddsImport, FileNamesComeFromDigitsOfTheRaceCardOnly) {
  auto day = NewDayData();
  struct Case {
    std::string key;  // RA positions 12-27
    std::optional<fs::path> file;
  } cases[] = {
      {"2006011506030811", fs::path("c") / "20060115" / "06030811.jvO3"},
      {"                ", std::nullopt},  // empty slot
      {"2006011506../..1", std::nullopt},
      {"20060115060308 1", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string ra = test::BlankRecord(RecordKind::RA, c.key);
    // Slot 4 of RawRA is the race that the third argument of CompanionFile selects.
    day->RawRA[4].Assign(ra);
    EXPECT_EQ(CompanionFile("c", *day, 4, 3), c.file) << c.key;
  }
}

TEST(CompanionOddsImport, MessageListsEveryCounter) {
  CompanionCounts counts{};
  // Index 0 is left at 0; index 1 is the first-snapshot count and index 2 the second, so kind 1
  // reads 11 and 21 in the message.
  for (int k = 1; k <= 5; ++k) counts[k] = {0, 10 + k, 20 + k};
  EXPECT_EQ(CompanionImportMessage(counts),
            Utf8ToCp932Lossy("11ﾚｰｽ分の単複枠1回目ｵｯｽﾞ、21ﾚｰｽ分の単複枠2回目ｵｯｽﾞ、\r\n"
                             "12ﾚｰｽ分の馬連1回目ｵｯｽﾞ、22ﾚｰｽ分の馬連2回目ｵｯｽﾞ、\r\n"
                             "13ﾚｰｽ分のﾜｲﾄﾞ1回目ｵｯｽﾞ、23ﾚｰｽ分のﾜｲﾄﾞ2回目ｵｯｽﾞ、\r\n"
                             "14ﾚｰｽ分の馬単1回目ｵｯｽﾞ、24ﾚｰｽ分の馬単2回目ｵｯｽﾞ、\r\n"
                             "15ﾚｰｽ分の3連複1回目ｵｯｽﾞ、25ﾚｰｽ分の3連複2回目ｵｯｽﾞ、\r\n"
                             "を取りこみました。"));
}

// Nine races, loaded: GetTime1 09:40; race 3 posted at 07:00 (GetTime2 06:40), the others at
// 15:00 (GetTime2 14:40). The companion folder has race 1 for every kind (records every 20
// minutes through the day) and race 3 for O1 with a single record at 23:50 (850 minutes from
// 09:40, 1030 from 06:40: close enough to the first only).
struct CompanionDay {
  test::SmallDay small{9, 8};
  std::unique_ptr<DayData> day = NewDayData();
  fs::path companion = small.dir.path() / "companion";

  CompanionDay() {
    // Race 3's RA line is replaced before Write, so the loaded day posts it at 07:00.
    small.ra_lines[2] = test::RaRecord(Key(kDate, "06", 3), 8, "0700");
    small.Write();
    fs::create_directories(companion / "20060115");
    EXPECT_EQ(small.Load(*day).outcome, LoadOutcome::Loaded);
    for (int k = 1; k <= 5; ++k) {
      std::vector<std::string> series;
      // Records run from 0900 to 1500 in 20-minute steps, 19 in all, which include 0940 and 1440
      // exactly, the two snapshot times of race 1.
      for (int minutes = 9 * 60; minutes <= 15 * 60; minutes += 20) {
        char hhmm[5];
        std::snprintf(hhmm, sizeof hhmm, "%02d%02d", minutes / 60, minutes % 60);
        series.push_back(OddsRecord(k, Key(kDate, "06", 1), hhmm));
      }
      EXPECT_TRUE(WriteLines(companion / "20060115" / ("06010101.jvO" + std::to_string(k)),
                             series));
    }
    EXPECT_TRUE(WriteLines(companion / "20060115" / "06010103.jvO1",
                           {OddsRecord(1, Key(kDate, "06", 3), "2350")}));
  }
  // The folder is given in UTF-8 and converted to CP932, the form the setting is held in.
  CompanionImportOutcome Run(const std::string& folder_utf8) {
    CompanionImportRequest request;
    request.day = day.get();
    request.day_entry = small.Entry();
    request.app_dir = small.dir.path();
    request.data_dir = small.data;
    request.folder_setting = Utf8ToCp932Lossy(folder_utf8);
    return ImportCompanionOdds(request);
  }
  // A missing file gives the single line "<missing>", so comparisons fail visibly instead of
  // matching an empty list.
  std::vector<std::string> OddsLines(int kind) {
    return ReadLines(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO" + std::to_string(kind)))
        .value_or(std::vector<std::string>{"<missing>"});
  }
};

TEST(CompanionOddsImport, WritesBothSnapshotsIntoTheDayOddsFilesAndCountsThem) {
  CompanionDay d;
  const std::vector<std::string> before = d.OddsLines(1);
  ASSERT_EQ(before.size(), 18u);  // two lines for each of the nine races

  const CompanionImportOutcome outcome = d.Run(d.companion.string());
  ASSERT_EQ(outcome.status, CompanionImportStatus::Imported);
  EXPECT_TRUE(outcome.file_errors.empty());
  for (int k = 1; k <= 5; ++k) {
    const std::vector<std::string> lines = d.OddsLines(k);
    ASSERT_EQ(lines.size(), 18u) << k;
    // Race 1's two lines become its 0940 and 1440 records, the closest to GetTime1 and GetTime2.
    EXPECT_EQ(lines[0], OddsRecord(k, Key(kDate, "06", 1), "0940")) << k;
    EXPECT_EQ(lines[1], OddsRecord(k, Key(kDate, "06", 1), "1440")) << k;
    // Kind 1 counts 2 first snapshots because race 3's 2350 record, 850 minutes from 09:40, also
    // fills one.
    EXPECT_EQ(outcome.counts[k][1], k == 1 ? 2 : 1) << k;
    EXPECT_EQ(outcome.counts[k][2], 1) << k;
  }
  const std::vector<std::string> o1 = d.OddsLines(1);
  // Race 3's two lines come after races 1 and 2, at indexes 4 and 5.
  EXPECT_EQ(o1[4], OddsRecord(1, Key(kDate, "06", 3), "2350"));  // race 3, first snapshot
  EXPECT_EQ(o1[5], before[5]);                                     // its second: none close
  for (size_t line = 6; line < o1.size(); ++line) EXPECT_EQ(o1[line], before[line]) << line;
  // The message's first CRLF-ended line carries the O1 counts 2 and 1.
  EXPECT_EQ(outcome.message.substr(0, outcome.message.find("\r\n")),
            Utf8ToCp932Lossy("2ﾚｰｽ分の単複枠1回目ｵｯｽﾞ、1ﾚｰｽ分の単複枠2回目ｵｯｽﾞ、"));
}

TEST(CompanionOddsImport, RefusesWithoutAFolderOrADayAndReportsAMissingDayFile) {
  struct Case {
    const char* name;
    std::string folder;  // UTF-8; "<app>" is the application folder
    bool day_loaded;
    CompanionImportStatus status;
    const char* message;
  } cases[] = {
      {"never chosen", "", true, CompanionImportStatus::FolderNotChosen,
       "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。"},
      {"blank", "   ", true, CompanionImportStatus::FolderNotChosen,
       "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。"},
      {"the application folder", "<app>", true, CompanionImportStatus::FolderNotChosen,
       "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。"},
      {"the application folder with a slash", "<app>/", true,
       CompanionImportStatus::FolderNotChosen, "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。"},
      {"no day", "<companion>", false, CompanionImportStatus::NoDayLoaded,
       "ｵｯｽﾞを読み込みたい当日の開催日ﾃﾞｰﾀを読み込んでください。"},
  };
  for (const Case& c : cases) {
    CompanionDay d;
    std::string folder = c.folder;
    // "<app>" becomes the application folder, and any suffix such as "/" is kept after it.
    if (folder.starts_with("<app>")) folder = d.small.dir.path().string() + folder.substr(5);
    if (folder == "<companion>") folder = d.companion.string();
    CompanionImportRequest request;
    // Without a loaded day, the request has a null day and an empty entry.
    request.day = c.day_loaded ? d.day.get() : nullptr;
    request.day_entry = c.day_loaded ? d.small.Entry() : "";
    request.app_dir = d.small.dir.path();
    request.data_dir = d.small.data;
    request.folder_setting = Utf8ToCp932Lossy(folder);
    const std::vector<std::string> before = d.OddsLines(1);
    const CompanionImportOutcome outcome = ImportCompanionOdds(request);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.message, Utf8ToCp932Lossy(c.message)) << c.name;
    // No refused request changes the O1 file.
    EXPECT_EQ(d.OddsLines(1), before) << c.name;
  }

  // With the O2 day file removed, only that kind fails. It counts nothing and reports one file
  // error, the file is not recreated, and the other kinds are still imported.
  CompanionDay d;
  const fs::path o2 = d.small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO2");
  fs::remove(o2);
  const CompanionImportOutcome outcome = d.Run(d.companion.string());
  EXPECT_EQ(outcome.file_errors.size(), 1u);
  EXPECT_EQ(outcome.counts[2][1] + outcome.counts[2][2], 0);
  EXPECT_FALSE(fs::exists(o2));  // not made up
  EXPECT_EQ(outcome.counts[1][1], 2);  // the other kinds are imported
}

}  // namespace
}  // namespace torvane
