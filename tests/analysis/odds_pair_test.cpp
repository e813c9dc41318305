// The analysis at another pair of times on a small hand-built day and a hand-filled archive: the
// odds files rebuilt by the odds files' rule at the two moments (a race with nothing by the first
// moment, a second moment before the first, no post time, nothing archived, the same record at
// both; the second moment as a time of day), the race's list of announcements, and the load with
// them, which leaves the day files as they are.
#include "analysis/odds_pair.h"

#include <gtest/gtest.h>

#include <map>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::SmallDay;

// Race number -> post time ("    ": none) and the announcement times the archive holds.
struct RaceFixture {
  int race;
  const char* post;
  std::vector<const char*> announced;
};
const RaceFixture kRaces[] = {
    {1, "1000", {"0930", "0941", "0950"}},  // post - 20 is 09:40, not after the first: 09:41
    {2, "1100", {"0900", "1000", "1030"}},
    {3, "    ", {"0900", "1000"}},  // no post time: no second moment
    {4, "1200", {}},                // nothing archived
    {5, "1300", {"1200", "1230"}},  // nothing by 09:40
};

std::string Record(int kind, int race, std::string_view hhmm) {
  std::string line = test::OddsRecord(kind, Key(SmallDay::kDate, "06", race), hhmm);
  test::Put(line, head::kDataCategory, "1");  // a category the odds files keep
  return line;
}

class OddsPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
    for (const RaceFixture& r : kRaces) test::Put(day_files_.ra_lines[r.race - 1], ra::kPostTime, r.post);
    day_files_.Write();
    ASSERT_TRUE(archive_.Open(day_files_.dir.path(), clock_)) << Cp932ToUtf8Lossy(archive_.error());
    for (const RaceFixture& r : kRaces) {
      for (const char* hhmm : r.announced) {
        std::vector<std::string> records;
        for (int k = kO1; k <= kO5; ++k) records.push_back(Record(k, r.race, hhmm));
        std::vector<ArchiveInput> batch;
        for (int k = kO1; k <= kO5; ++k)
          batch.push_back({FieldAt(records[k - 1], head::kRaceKey, head::kRaceKeyLen), k,
                           records[k - 1], ArchiveSource::Automatic, 0});
        const ArchiveAppendOutcome outcome = archive_.AppendBatch(batch);
        ASSERT_TRUE(outcome.ok()) << Cp932ToUtf8Lossy(outcome.error);
        ASSERT_EQ(outcome.added, 5) << (outcome.refusals.empty() ? "" : Cp932ToUtf8Lossy(outcome.refusals[0]));
      }
    }
  }

  FixedClock clock_{JapanTime{2006, 1, 15, 17, 0, 0}};
  SmallDay day_files_{9, 8};
  OddsArchive archive_;
};

// The announcement time (hhmm) of a line; "" for a blank or missing one.
std::string AnnouncedOf(const std::vector<std::string>& lines, size_t n) {
  if (n >= lines.size() || IsBlank(lines[n])) return "";
  return std::string(FieldAt(lines[n], odds::kAnnounced + 4, 4));
}

TEST_F(OddsPairTest, EachRaceKeepsWhatTheOddsFilesWouldHaveKeptAtThePair) {
  auto day = NewDayData();
  ASSERT_EQ(day_files_.Load(*day).outcome, LoadOutcome::Loaded);
  struct Case {
    OddsPair pair;
    int race;
    const char* first;   // the first snapshot's announcement; "": blank
    const char* second;  // the second's
    bool first_found;
  };
  const Case cases[] = {
      {{940, 20, {}}, 1, "0930", "0941", true},   // the second moment moved to 09:41
      {{940, 20, {}}, 2, "0900", "1030", true},
      {{940, 20, {}}, 3, "0900", "", true},        // no post time: fetched once
      {{940, 20, {}}, 4, "", "", false},           // nothing archived: no odds, not the day files'
      {{940, 20, {}}, 5, "1230", "", false},       // the second moment's record comes first
      {{945, 5, {}}, 1, "0941", "0950", true},
      {{1130, 90, {}}, 2, "0900", "1030", true},   // second moment 09:31, before the first
      {{1245, 10, {}}, 5, "1230", "1230", true},   // the same announcement at both moments
      {{800, 720, {}}, 2, "", "", false},          // nothing by either moment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.pair.first_hhmm << "/" << c.pair.second_minutes
                                    << " race " << c.race);
    const PairOdds odds = RebuildPairOdds(*day, archive_, c.pair);
    ASSERT_TRUE(odds.error.empty()) << Cp932ToUtf8Lossy(odds.error);
    ASSERT_EQ(odds.races.size(), 9u);
    const int slot = c.race - 1;
    for (int k = kO1; k <= kO5; ++k) {
      EXPECT_EQ(AnnouncedOf(odds.lines[k], 2 * slot), c.first) << "O" << k;
      EXPECT_EQ(AnnouncedOf(odds.lines[k], 2 * slot + 1), c.second) << "O" << k;
    }
    const PairRace* race = odds.RaceOfSlot(slot);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->in_archive, c.race != 4);
    EXPECT_EQ(race->first_found, c.first_found);
    EXPECT_EQ(PairRaceNote(*race).empty(), c.first_found);
  }
}

TEST_F(OddsPairTest, ASecondTimeOfDayIsTheSameMomentForEveryRace) {
  auto day = NewDayData();
  ASSERT_EQ(day_files_.Load(*day).outcome, LoadOutcome::Loaded);
  struct Case {
    int first;
    int second;  // hhmm
    int race;
    const char* first_record;
    const char* second_record;
    bool first_found;
  };
  const Case cases[] = {
      {940, 1000, 2, "0900", "1000", true},
      {1100, 930, 1, "0930", "0950", true},   // the second before the first: the earlier first
      {1000, 1000, 2, "1000", "1000", true},  // equal moments: the same record in both
      {940, 1245, 3, "0900", "1000", true},   // no post time, yet a second moment
      {940, 1245, 5, "1230", "", false},      // nothing by the first moment
      {940, 1245, 4, "", "", false},          // nothing archived
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.first << "/" << c.second << " race " << c.race);
    const PairOdds odds = RebuildPairOdds(*day, archive_, OddsPair{c.first, 20, c.second});
    ASSERT_TRUE(odds.error.empty()) << Cp932ToUtf8Lossy(odds.error);
    const int slot = c.race - 1;
    for (int k = kO1; k <= kO5; ++k) {
      EXPECT_EQ(AnnouncedOf(odds.lines[k], 2 * slot), c.first_record) << "O" << k;
      EXPECT_EQ(AnnouncedOf(odds.lines[k], 2 * slot + 1), c.second_record) << "O" << k;
    }
    const PairRace* race = odds.RaceOfSlot(slot);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->first_found, c.first_found);
    EXPECT_EQ(race->second_at % 10000, c.second);
  }

  // The load shows the pair's odds, and the snapshots the program plans to take stay the
  // settings' (the automatic acquisition goes by them): as a load from the files plans them.
  Deriver deriver;
  const PairLoadResult r = LoadDayAtPair(*day, deriver, day_files_.data, day_files_.Entry(),
                                         LoadSettings{}, "", archive_, OddsPair{1100, 20, 930});
  ASSERT_TRUE(r.ok()) << Cp932ToUtf8Lossy(r.load.message + r.odds.error);
  EXPECT_EQ(day->Slots[0].OzTime[kO1][1].view(), "0930");
  EXPECT_EQ(day->Slots[0].OzTime[kO1][2].view(), "0950");
  std::vector<std::string> planned;
  for (int slot : {0, 2, 4})
    planned.push_back(std::string(day->Slots[slot].GetTime1.view()) + "/" +
                      std::string(day->Slots[slot].GetTime2.view()));
  EXPECT_EQ(planned.front().substr(0, 4), "0940");
  ASSERT_EQ(day_files_.Load(*day).outcome, LoadOutcome::Loaded);
  std::vector<std::string> from_files;
  for (int slot : {0, 2, 4})
    from_files.push_back(std::string(day->Slots[slot].GetTime1.view()) + "/" +
                         std::string(day->Slots[slot].GetTime2.view()));
  EXPECT_EQ(planned, from_files);
}

TEST_F(OddsPairTest, ARacesRecordedAnnouncementsAreListedOnceOldestFirst) {
  const std::pair<int, std::vector<int>> races[] = {
      {1, {930, 941, 950}}, {3, {900, 1000}}, {4, {}}};
  for (const auto& [race, expected] : races) {
    const ArchiveRead<std::vector<int>> times =
        RecordedAnnouncementTimes(archive_, Key(SmallDay::kDate, "06", race));
    ASSERT_TRUE(times.ok()) << Cp932ToUtf8Lossy(times.error);
    EXPECT_EQ(times.value, expected) << "race " << race;
  }
}

TEST_F(OddsPairTest, TheLoadShowsThePairAndLeavesTheDayFilesAlone) {
  // The day files hold other snapshots of race 1; O5 has no file.
  for (int k = kO1; k <= kO4; ++k) {
    day_files_.odds_lines[k].assign(18, std::string(static_cast<size_t>(kWidthO[k]), ' '));
    day_files_.odds_lines[k][0] = Record(k, 1, "0935");
    day_files_.odds_lines[k][1] = Record(k, 1, "0945");
  }
  day_files_.Write();
  const std::optional<DayFilePaths> files = DayFiles(day_files_.data, day_files_.Entry());
  ASSERT_TRUE(files);
  std::map<int, std::optional<std::string>> before;
  for (int k = kO1; k <= kO5; ++k) before[k] = ReadFileBytes(files->Odds(k));

  auto day = NewDayData();
  Deriver deriver;
  const PairLoadResult r = LoadDayAtPair(*day, deriver, day_files_.data, day_files_.Entry(),
                                         LoadSettings{}, "", archive_, OddsPair{945, 5, {}});
  ASSERT_TRUE(r.ok()) << Cp932ToUtf8Lossy(r.load.message + r.odds.error);
  const RaceSlot& race1 = day->Slots[0];
  for (int k = kO1; k <= kO5; ++k) {
    EXPECT_EQ(race1.OzTime[k][1].view(), "0941") << "O" << k;
    EXPECT_EQ(race1.OzTime[k][2].view(), "0950") << "O" << k;
    EXPECT_FALSE(day->Slots[3].OzPresent[k][1]) << "O" << k;  // nothing archived
    EXPECT_EQ(ReadFileBytes(files->Odds(k)), before[k]) << "O" << k;
  }
  EXPECT_EQ(race1.GetTime1.view(), "0940");  // the settings' plan, not the pair
  EXPECT_FALSE(fs::exists(files->Odds(kO5)));  // no placeholder written

  // The same day from its files shows the recorded snapshots again.
  const DayLoadResult recorded = day_files_.Load(*day);
  ASSERT_EQ(recorded.outcome, LoadOutcome::Loaded);
  EXPECT_EQ(day->Slots[0].OzTime[kO1][1].view(), "0935");
  EXPECT_EQ(day->Slots[0].OzTime[kO1][2].view(), "0945");
}

TEST(OddsPairValues, TimesAndMinutesAreReadStrictly) {
  const std::pair<const char*, std::optional<int>> times[] = {
      {"09:45", 945}, {"9:05", 905}, {"00:00", 0}, {"23:59", 2359}, {"25:00", std::nullopt},
      {"09:60", std::nullopt}, {"0945", std::nullopt}, {"9:5", std::nullopt}, {"", std::nullopt},
      {"ab:cd", std::nullopt}, {"-1:30", std::nullopt}};
  for (const auto& [text, expected] : times) EXPECT_EQ(PairFirstTime(text), expected) << text;
  const std::pair<const char*, std::optional<int>> minutes[] = {
      {"0", 0}, {"5", 5}, {"720", 720}, {"721", std::nullopt}, {"-3", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt}};
  for (const auto& [text, expected] : minutes) EXPECT_EQ(PairMinutesBeforePost(text), expected) << text;
}

TEST(OddsPairValues, TheCaptionNamesTheSecondMomentInItsForm) {
  EXPECT_EQ(Cp932ToUtf8Lossy(PairCaption(OddsPair{945, 5, std::nullopt})),
            "ｵｯｽﾞ: 1回目 09:45 / 2回目 発走5分前（履歴より）");
  EXPECT_EQ(Cp932ToUtf8Lossy(PairCaption(OddsPair{945, 5, 1120})),
            "ｵｯｽﾞ: 1回目 09:45 / 2回目 11:20（履歴より）");
}

}  // namespace
}  // namespace torvane
