// Loading a day from small hand-built day files: slots, race list, stops with their messages,
// odds matching, placeholder files and the race to select.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/day_loader.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;

using test::SmallDay;
// Each test builds a SmallDay of hand-made RA and SE records for one meeting day and adjusts or
// extends those records. It then writes the day files into a temporary data folder and loads them
// through the day loader. The checks read the outcome, the message and the race list of the
// DayLoadResult together with the slots filled in DayData. Entry gives the day's entry name in
// CP932, the form passed to the loader as the current day.
constexpr std::string_view kDate = SmallDay::kDate;
const std::string& kEntryUtf8 = SmallDay::kEntryUtf8;

std::string Entry() { return Utf8ToCp932Lossy(kEntryUtf8); }

TEST(DayLoader, BlankAndZeroYearLinesTakeNoSlot) {
  SmallDay d(12, 4);
  std::string blank(kWidthRA, ' ');
  std::string zero_year = d.ra_lines[0];
  test::Put(zero_year, head::kYear, "0000");
  // The RA file gets 24 blank lines, then the 12 races with a zero-year copy placed after race 6,
  // and then one more blank line.
  std::vector<std::string> lines(24, blank);
  for (int i = 0; i < 12; ++i) {
    lines.push_back(d.ra_lines[static_cast<size_t>(i)]);
    if (i == 5) lines.push_back(zero_year);
  }
  lines.push_back(blank);
  d.ra_lines = lines;
  d.Write();
  auto day = NewDayData();
  DayLoadResult r = d.Load(*day);
  ASSERT_EQ(r.outcome, LoadOutcome::Loaded);
  // Neither blank lines nor zero-year lines take a slot, so exactly 12 races fill slots 0 to 11.
  ASSERT_EQ(r.race_list.size(), 12u);
  EXPECT_EQ(day->LoadedSlotCount, 12);
  for (int n = 0; n < 12; ++n) {
    EXPECT_TRUE(day->Slots[n].RacePresent);
    // Characters 15 and 16 of the race key hold the race number, so slot n holds race n + 1.
    EXPECT_EQ(ReadInt(FieldAt(day->Slots[n].RaceKey.view(), 15, 2)), n + 1);
  }
  EXPECT_FALSE(day->Slots[12].RacePresent);
  // Each race list entry is the venue, the meeting, the day and the race number, padded to fixed
  // columns.
  EXPECT_EQ(r.race_list[10], Utf8ToCp932Lossy("中山   1回  1日11R"));
}

TEST(DayLoader, StopsWithTheSystemMessages) {
  struct Case {
    const char* name;
    int races;
    bool write_ra, write_se;
    LoadOutcome outcome;
    const char* message_utf8;  // suffix of the message
  };
  // Each case writes only some of the files, and the message check compares only the suffix of the
  // converted message.
  const Case cases[] = {
      {"no RA file", 12, false, true, LoadOutcome::RaFileMissing, ".jvRAが見つかりません。"},
      {"no SE file", 12, true, false, LoadOutcome::SeFileMissing, "データ作成が未完了のようです。"},
      {"eight races", 8, true, true, LoadOutcome::TooFewRaces,
       "本ソフトは当日全レースの出馬表データを揃えてからご利用ください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDay d(c.races, 6);
    if (c.write_ra) test::WriteDayFile(d.data, kEntryUtf8 + ".jvRA", d.ra_lines);
    if (c.write_se) test::WriteDayFile(d.data, kEntryUtf8 + "中山.jvSEr", test::SeFileLines(d.se_records));
    // The data folder exists even in a case where neither file is written.
    fs::create_directories(d.data);
    auto day = NewDayData();
    DayLoadResult r = d.Load(*day);
    EXPECT_EQ(r.outcome, c.outcome);
    std::string message = Cp932ToUtf8Lossy(r.message);
    std::string suffix = c.message_utf8;
    ASSERT_GE(message.size(), suffix.size());
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    // A stopped load lists no races and leaves no slot present.
    EXPECT_TRUE(r.race_list.empty());
    EXPECT_FALSE(day->Slots[0].RacePresent);
  }
}

TEST(DayLoader, NineRacesLoadAndThirtySeventhRecordIsNotRead) {
  {
    SmallDay d(9, 5);
    d.Write();
    auto day = NewDayData();
    // Nine races are enough for a load.
    EXPECT_EQ(d.Load(*day).race_list.size(), 9u);
  }
  SmallDay d(12, 5);
  for (const char* track : {"05", "09"})
    for (int r = 1; r <= 12; ++r) d.ra_lines.push_back(test::RaRecord(Key(kDate, track, r), 5));
  d.ra_lines.push_back(test::RaRecord(Key(kDate, "10", 1), 5));
  std::sort(d.ra_lines.begin(), d.ra_lines.end());
  d.Write();
  for (const char* venue : {"東京", "阪神", "小倉"})
    test::WriteDayFile(d.data, kEntryUtf8 + venue + ".jvSEr", test::SeFileLines({}));
  auto day = NewDayData();
  DayLoadResult r = d.Load(*day);
  ASSERT_EQ(r.outcome, LoadOutcome::Loaded);
  // Only 36 slots are filled, so the 37th record in key order is not read and slot 35 holds race
  // 12 of track 09.
  EXPECT_EQ(r.race_list.size(), 36u);
  EXPECT_EQ(day->Slots[35].RaceKey.view(), Key(kDate, "09", 12));
}

TEST(DayLoader, OddsRecordsMatchTheirSlotOrStayBlank) {
  SmallDay d(10, 4);
  d.Write();
  std::string blank(960, ' ');
  // Odds records come two per race, so index 2r − 2 holds race r's first snapshot and index 2r − 1
  // its second.
  std::vector<std::string> o1(20, blank);
  o1[0] = test::OddsRecord(1, Key(kDate, "06", 1), "0940");   // race 1, first snapshot
  test::PutTan(o1[0], 1, "0035");
  o1[3] = test::OddsRecord(1, Key(kDate, "06", 1), "1440");   // race 1 at race 2's second line
  o1[4] = test::OddsRecord(1, Key(kDate, "06", 3), "0941");   // race 3, first snapshot
  o1.resize(5);                                              // truncated: races 3.. lack lines
  test::WriteDayFile(d.data, kEntryUtf8 + ".jvO1", o1);
  auto day = NewDayData();
  ASSERT_EQ(d.Load(*day).outcome, LoadOutcome::Loaded);
  EXPECT_TRUE(day->Slots[0].OzPresent[kO1][1]);
  EXPECT_EQ(day->Slots[0].OzTime[kO1][1].view(), "0940");
  // The field "0035" reads as 3.5.
  EXPECT_DOUBLE_EQ(day->Slots[0].TanOz[1][1], 3.5);
  EXPECT_FALSE(day->Slots[0].OzPresent[kO1][2]);
  EXPECT_FALSE(day->Slots[1].OzPresent[kO1][2]) << "another race's record must be ignored";
  // Race 2's second record belongs to race 1, so race 2's second-snapshot odds stay empty.
  EXPECT_DOUBLE_EQ(day->Slots[1].TanOz[2][1], kOddsEmpty);
  EXPECT_TRUE(day->Slots[2].OzPresent[kO1][1]);
  // Race 3's second line lies past the truncated end of the file.
  EXPECT_FALSE(day->Slots[2].OzPresent[kO1][2]);
}

TEST(DayLoader, OddsFieldsAtTheEndOfOtherwiseBlankRecordsAndBlankReloads) {
  // Records blank but for their last odds field are read in full; a reload of the same day data
  // with blank records leaves no odds of the earlier load behind.
  SmallDay d(9, 4);
  d.Write();
  // Each file gets eighteen blank records at its own width, two for each of the nine races.
  std::vector<std::string> o1(18, std::string(960, ' ')), o5(18, std::string(12291, ' '));
  o1[0] = test::OddsRecord(1, Key(kDate, "06", 1), "0940");
  // Only the last bracket field, 36, and the last trio field, 816, are filled, which checks that
  // each record is read up to its end.
  test::PutWaku(o1[0], 36, "01234");
  o5[0] = test::OddsRecord(5, Key(kDate, "06", 1), "0940");
  test::PutSRF(o5[0], 816, "123456");
  test::WriteDayFile(d.data, kEntryUtf8 + ".jvO1", o1);
  test::WriteDayFile(d.data, kEntryUtf8 + ".jvO5", o5);
  auto day = NewDayData();
  ASSERT_EQ(d.Load(*day).outcome, LoadOutcome::Loaded);
  const RaceSlot& slot = day->Slots[0];
  // The field "01234" reads as 123.4 and "123456" as 12345.6, and the unwritten neighbouring
  // fields stay empty.
  EXPECT_DOUBLE_EQ(slot.WakuOz[1][36], 123.4);
  EXPECT_DOUBLE_EQ(slot.WakuOz[1][35], kOddsEmpty);
  EXPECT_DOUBLE_EQ(slot.TanOz[1][1], kOddsEmpty);
  EXPECT_DOUBLE_EQ(slot.SRFOz[1][816], 12345.6);
  EXPECT_DOUBLE_EQ(slot.SRFOz[1][815], kOddsEmpty);

  // The second load reuses the same DayData, so the blank records must clear every odds value of
  // the first load.
  o1[0] = std::string(960, ' ');
  o5[0] = std::string(12291, ' ');
  test::WriteDayFile(d.data, kEntryUtf8 + ".jvO1", o1);
  test::WriteDayFile(d.data, kEntryUtf8 + ".jvO5", o5);
  ASSERT_EQ(d.Load(*day).outcome, LoadOutcome::Loaded);
  EXPECT_DOUBLE_EQ(slot.WakuOz[1][36], kOddsEmpty);
  EXPECT_DOUBLE_EQ(slot.SRFOz[1][816], kOddsEmpty);
  EXPECT_FALSE(slot.OzPresent[kO5][1]);
}

TEST(DayLoader, PlaceholderOddsFilesNeedSevenRaLines) {
  SmallDay d(9, 4);
  d.Write();
  auto day = NewDayData();
  ASSERT_EQ(d.Load(*day).outcome, LoadOutcome::Loaded);
  // The array holds the record width of each odds kind 1 to 5, and index 0 is unused.
  const size_t widths[6] = {0, 960, 2040, 2652, 4029, 12291};
  for (int k = 1; k <= 5; ++k) {
    auto lines = ReadLines(d.data / PathFromUtf8(kEntryUtf8 + ".jvO" + std::to_string(k)));
    ASSERT_TRUE(lines) << k;
    // Loading nine races writes placeholder files of eighteen blank lines, two per race, for every
    // odds kind.
    ASSERT_EQ(lines->size(), 18u);
    for (const auto& line : *lines) EXPECT_EQ(line, std::string(widths[k], ' '));
  }
  SmallDay six(6, 4);
  six.Write();
  // Six races stop the load as too few, and no placeholder odds file is written.
  EXPECT_EQ(six.Load(*day).outcome, LoadOutcome::TooFewRaces);
  EXPECT_FALSE(fs::exists(six.data / PathFromUtf8(kEntryUtf8 + ".jvO1")));
}

TEST(DayLoader, SelectsTheLastRaceIndexOrTheLastRaceAndStartsResultsOnlyToday) {
  SmallDay d(12, 4);
  d.Write();
  auto day = NewDayData();
  // A stored index of 20 is beyond the day's 12 races, so the selection falls to the last race,
  // index 11.
  day->LastRaceIndex = 20;
  DayLoadResult r = d.Load(*day, Entry());
  EXPECT_EQ(r.selected_index, 11);
  // The day passed as current is the loaded day, so the results timer starts.
  EXPECT_TRUE(r.results_timer);
  day->LastRaceIndex = 3;
  // With a different current day, the stored index 3 is kept and no timer starts.
  r = d.Load(*day, Utf8ToCp932Lossy("2006年01月16日"));
  EXPECT_EQ(r.selected_index, 3);
  EXPECT_FALSE(r.results_timer);
}

TEST(DayLoader, RefusesDayEntriesThatLeaveTheDataFolder) {
  SmallDay d(12, 4);
  d.Write();
  // A day file outside the data folder that a path-shaped entry would reach.
  test::WriteDayFile(d.dir.path(), "outside.jvRA", d.ra_lines);
  // Entries with parent steps, a separator of either kind or no characters at all count as a
  // missing RA file, even though outside.jvRA exists one level up.
  for (const char* entry : {"../outside", "..", "a/b", "", "x\\y"}) {
    auto day = NewDayData();
    Deriver deriver;
    // LoadDay is called directly so that the raw entry reaches the loader unchanged.
    DayLoadResult r = LoadDay(*day, deriver, d.data, entry, LoadSettings{}, "");
    EXPECT_EQ(r.outcome, LoadOutcome::RaFileMissing) << entry;
  }
}

}  // namespace
}  // namespace torvane
