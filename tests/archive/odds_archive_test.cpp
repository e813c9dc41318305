// The odds archive on the announcements of a simulated meeting day: every record back byte for
// byte through the chains of deltas, the record in force at a time, duplicates, refusals, two
// connections on one race, a newer version's database and the failures that must not lose what
// was stored.
#include "archive/odds_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "archive/record_codec.h"
#include "racing/cp932.h"
#include "shell/task_team.h"
#include "racing/records.h"
#include "support/odds_series_day.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using test::Fetches;
using test::OddsArchiveTest;
using test::Utf8;

// Appends every fetch of the day, then reads back each race's five kinds and checks each entry's
// bytes, key, kind, announcement time and source. It then checks the totals reported by Stats and
// the listing of the day.
TEST_F(OddsArchiveTest, EveryRecordComesBackByteForByteInAnnouncementOrder) {
  AppendAll(archive_, Fetches());
  std::set<std::string> races;
  // A std::set keeps the keys ordered, so *races.begin() is the smallest key, which RacesOfDay has
  // to list first.
  for (const test::OddsFetch& fetch : Fetches()) races.insert(fetch.race_key);
  // A series longer than a keyframe interval: it decodes across keyframes.
  size_t longest = 0;
  // Kind 1's count is taken as the race's number of announcements, as in the per-race total
  // checked further down.
  for (const std::string& race : races) longest = std::max(longest, Expected(race, 1).size());
  ASSERT_GT(longest, static_cast<size_t>(kKeyframeInterval));
  for (const std::string& race : races) {
    for (int kind = 1; kind <= 5; ++kind) {
      const ArchiveRead<std::vector<ArchiveEntry>> series = archive_.Series(race, kind);
      ASSERT_TRUE(series.ok()) << Utf8(series.error);
      EXPECT_EQ(Records(series.value), Expected(race, kind)) << race << " O" << kind;
      for (const ArchiveEntry& e : series.value) {
        EXPECT_EQ(e.race_key, race);
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.announced, *AnnouncedAt(e.record, race));
        EXPECT_EQ(e.source, ArchiveSource::SeriesCapture);
      }
    }
  }
  const ArchiveRead<ArchiveStats> stats = archive_.Stats();
  ASSERT_TRUE(stats.ok());
  // Each fetch holds one record per kind, so a day of N fetches makes 5 × N announcements.
  EXPECT_EQ(stats.value.announcements, static_cast<std::int64_t>(Fetches().size() * 5));
  EXPECT_EQ(stats.value.races, 3);
  // raw_bytes is compared with the fetched record bytes, so it counts records before encoding;
  // disk_bytes is only required to be positive.
  EXPECT_EQ(stats.value.raw_bytes, test::RecordBytes(Fetches()));
  EXPECT_GT(stats.value.disk_bytes, 0);
  // An archive filled only through AppendBatch must give Check nothing to report.
  EXPECT_TRUE(archive_.Check().empty());

  // The day is passed as a yyyymmdd integer and the races come back in key order.
  const ArchiveRead<std::vector<ArchiveRace>> day = archive_.RacesOfDay(20260606);
  ASSERT_EQ(day.value.size(), 3u);
  EXPECT_EQ(day.value[0].race_key, *races.begin());
  EXPECT_EQ(day.value[0].announcements, static_cast<int>(Expected(*races.begin(), 1).size() * 5));
  // A later range of days that holds no fetches gives an empty list rather than an error.
  EXPECT_TRUE(archive_.Races(20260607, 20260630).value.empty());
}

// The entry in force at a limit is the last one announced at or before it, as the table below
// traces. For example, a limit one below the third announcement still finds the second, index 1.
TEST_F(OddsArchiveTest, AtOrBeforeGivesTheAnnouncementInForce) {
  AppendAll(archive_, Fetches());
  const std::string race = Fetches().front().race_key;
  const std::vector<ArchiveEntry> series = archive_.Series(race, 2).value;
  ASSERT_GE(series.size(), 3u);
  struct Case {
    std::int64_t limit;
    std::optional<size_t> expected;  // index in the series
  };
  const Case cases[] = {
      {series[0].announced - 1, std::nullopt},  // before the first
      {series[0].announced, 0},
      {series[2].announced - 1, 1},  // between two announcements
      {series[2].announced, 2},
      {series.back().announced + 10000, series.size() - 1},  // long after the last
  };
  for (const Case& c : cases) {
    const ArchiveRead<std::optional<ArchiveEntry>> at = archive_.AtOrBefore(race, 2, c.limit);
    ASSERT_TRUE(at.ok()) << Utf8(at.error);
    ASSERT_EQ(at.value.has_value(), c.expected.has_value()) << c.limit;
    if (c.expected) {
      EXPECT_EQ(*at.value, series[*c.expected]) << c.limit;
    }
  }
  // A race key that is not among the fetches gives an empty optional, not an error, whatever the
  // limit.
  EXPECT_FALSE(archive_.AtOrBefore("2026060605010199", 2, 209912312359).value);
}

// Many moments at once, decoded on both lanes of a task team, give what each lookup alone gives:
// every race and kind at every announcement time and between, a race not stored, a moment before
// any announcement. A fresh connection decodes every chain itself.
TEST_F(OddsArchiveTest, AtOrBeforeEachGivesWhatEachLookupGives) {
  AppendAll(archive_, Fetches());
  // A key is kept only when it differs from the one before, so each run of fetches for one race
  // adds one key.
  std::vector<std::string> keys;
  for (const test::OddsFetch& fetch : Fetches())
    if (keys.empty() || keys.back() != fetch.race_key) keys.push_back(fetch.race_key);
  keys.push_back("2026060605010199");
  std::vector<ArchiveLookup> lookups;
  for (const std::string& key : keys)
    for (int kind = 1; kind <= 5; ++kind) {
      lookups.push_back({key, kind, 202606060000});
      // The times come from the first race's series for every key, so for the other races they
      // fall on, between or around their own announcements; each announced + 1 tests a moment just
      // after one.
      for (const ArchiveEntry& e : archive_.Series(Fetches().front().race_key, kind).value) {
        lookups.push_back({key, kind, e.announced});
        lookups.push_back({key, kind, e.announced + 1});
      }
    }
  // The read-only connection shares no in-memory chain state with archive_, the connection that
  // did the appends. The batched answers it gives are compared with single lookups made on
  // archive_.
  OddsArchive reader;
  ASSERT_TRUE(reader.Open(app_.path(), clock_, ArchiveAccess::Read));
  TaskTeam team;
  const ArchiveRead<std::vector<std::optional<ArchiveEntry>>> all =
      reader.AtOrBeforeEach(lookups, &team);
  ASSERT_TRUE(all.ok()) << Utf8(all.error);
  // There is one result per lookup, in lookup order, so index i pairs with lookups[i].
  ASSERT_EQ(all.value.size(), lookups.size());
  size_t found = 0;
  for (size_t i = 0; i < lookups.size(); ++i) {
    const ArchiveLookup& l = lookups[i];
    const std::optional<ArchiveEntry> alone = archive_.AtOrBefore(l.race_key, l.kind, l.announced_limit).value;
    EXPECT_EQ(all.value[i], alone) << l.race_key << " O" << l.kind << " " << l.announced_limit;
    found += alone.has_value() ? 1 : 0;
  }
  // More than half must be found, so the equality cannot pass with almost every answer empty on
  // both sides.
  EXPECT_GT(found, lookups.size() / 2);
}

TEST_F(OddsArchiveTest, TheSameAnnouncementIsADuplicateAndNewBytesAtItsTimeWinWhenFetchedLater) {
  const test::OddsFetch& fetch = Fetches().front();
  AppendAll(archive_, {&fetch, 1});
  // Resending the same fetch adds nothing; each of its five per-kind records counts as one
  // duplicate.
  ArchiveAppendOutcome again = archive_.AppendBatch(test::InputsOf({&fetch, 1}));
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.duplicates, 5);

  // A corrected announcement: same time, other odds, fetched later.
  std::string corrected = fetch.records[0];
  // The odds field is rewritten while the announcement time is left alone, so race, kind and time
  // stay the same and only the bytes differ.
  test::PutTan(corrected, 1, "0999");
  ASSERT_NE(corrected, fetch.records[0]);
  // The fixture clock is advanced, so the corrected record is fetched later than the original.
  Tick();
  const ArchiveInput input{fetch.race_key, 1, corrected, ArchiveSource::QuickOdds, 0};
  again = archive_.AppendBatch({&input, 1});
  // New bytes at an existing time are added as a new entry, not counted as a duplicate.
  EXPECT_EQ(again.added, 1);
  const std::int64_t announced = *AnnouncedAt(corrected, fetch.race_key);
  const ArchiveRead<std::optional<ArchiveEntry>> at =
      archive_.AtOrBefore(fetch.race_key, 1, announced);
  ASSERT_TRUE(at.value);
  EXPECT_EQ(at.value->record, corrected);
  EXPECT_EQ(at.value->source, ArchiveSource::QuickOdds);
  // Series keeps both entries in fetch order, while AtOrBefore at that time returns only the later
  // one.
  EXPECT_EQ(Records(archive_.Series(fetch.race_key, 1).value),
            (std::vector<std::string>{fetch.records[0], corrected}));
}

TEST_F(OddsArchiveTest, RecordsThatAreNotOddsOfTheirRaceAndKindAreRefusedAndTheRestStored) {
  const test::OddsFetch& fetch = Fetches().front();
  const std::string& key = fetch.race_key;
  const std::string& o1 = fetch.records[0];
  // Returns a copy of the good O1 record with text written at byte position pos.
  auto with = [&](int pos, std::string_view text) {
    std::string r = o1;
    test::Put(r, pos, text);
    return r;
  };
  struct Case {
    const char* what;
    std::string race_key;
    int kind;
    std::string record;
  };
  const std::string other_key = Fetches().back().race_key;
  const Case cases[] = {
      {"short", key, 1, o1.substr(0, o1.size() - 1)},
      {"another kind's record", key, 2, o1},
      {"kind out of range", key, 6, o1},
      {"another race's key", other_key, 1, o1},
      {"race called off (category 9)", key, 1, with(head::kDataCategory, "9")},
      {"a line break inside", key, 1, with(100, "\n")},
      {"no such month", key, 1, with(odds::kAnnounced, "13")},
      {"not a time of day", key, 1, with(odds::kHourMinute, "2460")},
      {"blank announcement time", key, 1, with(odds::kAnnounced, "        ")},
  };
  std::vector<ArchiveInput> batch;
  // The bad records and the one good record go in a single batch, so refusals do not reject the
  // batch as a whole.
  for (const Case& c : cases)
    batch.push_back({c.race_key, c.kind, c.record, ArchiveSource::Manual, 0});
  batch.push_back({key, 1, o1, ArchiveSource::Manual, 0});  // the one good record
  const ArchiveAppendOutcome outcome = archive_.AppendBatch(batch);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.added, 1);
  // There is one refusal message per refused input, in batch order. Each message names the race as
  // "ﾚｰｽ" followed by the first 16 characters of the key it was given, and is searched after
  // conversion with Utf8.
  EXPECT_EQ(outcome.refused, static_cast<int>(std::size(cases)));
  ASSERT_EQ(outcome.refusals.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NE(Utf8(outcome.refusals[i]).find("ﾚｰｽ" + cases[i].race_key.substr(0, 16)),
              std::string::npos)
        << cases[i].what << ": " << Utf8(outcome.refusals[i]);
  // Only the good record is stored.
  EXPECT_EQ(archive_.Stats().value.announcements, 1);
}

// The record carries only MMDDhhmm; the year comes from the race key, or is the year before when
// the month and day fall after the race date. For example, race 20260105 with 1228 gives
// 202512281000. An impossible date (Feb 29 in 2026), a blank inside the time or minute 60 gives
// nullopt.
TEST(AnnouncedAtTest, TheRaceYearOrTheYearBeforeForAMonthDayAfterTheRace) {
  struct Case {
    const char* key;
    const char* announced;  // MMDDhhmm
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2026060605010101", "06060940", 202606060940},
      {"2026060605010101", "06051800", 202606051800},  // sales from the evening before
      {"2026010506010101", "12281000", 202512281000},  // before New Year
      {"2028030106010101", "02291200", 202802291200},  // a leap day
      {"2026030106010101", "02291200", std::nullopt},
      {"2026060605010101", "0606 940", std::nullopt},
      {"2026060605010101", "06061260", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string record = test::OddsRecord(1, c.key);
    test::Put(record, odds::kAnnounced, c.announced);
    EXPECT_EQ(AnnouncedAt(record, c.key), c.expected) << c.key << " " << c.announced;
  }
}

TEST_F(OddsArchiveTest, TwoConnectionsAppendingToOneRaceKeepEveryChainWhole) {
  // A second writable connection is opened on the same folder as the fixture's archive_.
  OddsArchive other;
  ASSERT_TRUE(other.Open(app_.path(), clock_));
  const std::string race = Fetches().front().race_key;
  std::vector<test::OddsFetch> fetches;
  for (const test::OddsFetch& f : Fetches())
    if (f.race_key == race) fetches.push_back(f);
  // The connections take turns, each with a record of its own last append in memory.
  for (size_t i = 0; i < fetches.size(); ++i)
    AppendAll(i % 3 == 1 ? other : archive_, {&fetches[i], 1});
  for (int kind = 1; kind <= 5; ++kind) {
    // Both connections must read the whole series of every kind, whichever of them appended each
    // record.
    EXPECT_EQ(Records(archive_.Series(race, kind).value), Expected(race, kind)) << kind;
    EXPECT_EQ(Records(other.Series(race, kind).value), Expected(race, kind)) << kind;
  }
  EXPECT_TRUE(archive_.Check().empty());
}

TEST(OddsArchiveFiles, AFileThatIsNotADatabaseIsNamedAndLeftAsItIs) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  test::TempDir app;
  // 8192 'x' bytes sit under the archive's database name; after the failed open and append they
  // must be unchanged.
  const std::string bytes(8192, 'x');
  std::ofstream(app.path() / "odds.sqlite", std::ios::binary) << bytes;
  FixedClock clock{JapanTime{2026, 6, 6, 9, 0, 0}};
  OddsArchive archive;
  EXPECT_FALSE(archive.Open(app.path(), clock));
  EXPECT_NE(Utf8(archive.error()).find("ｵｯｽﾞ履歴を開けません"), std::string::npos)
      << Utf8(archive.error());
  // After a failed Open, appends fail instead of creating or overwriting the file.
  EXPECT_FALSE(archive.AppendBatch(test::InputsOf({&Fetches().front(), 1})).ok());
  std::ifstream in(app.path() / "odds.sqlite", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// Opened for reading with no database file, every read succeeds empty and no file appears.
TEST(OddsArchiveFiles, ReadingWithoutADatabaseIsEmptyAndCreatesNone) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  test::TempDir app;
  FixedClock clock{JapanTime{2026, 6, 6, 9, 0, 0}};
  OddsArchive archive;
  ASSERT_TRUE(archive.Open(app.path(), clock, ArchiveAccess::Read));
  EXPECT_TRUE(archive.Series("2026060605010101", 1).ok());
  EXPECT_TRUE(archive.Series("2026060605010101", 1).value.empty());
  EXPECT_EQ(archive.Stats().value.announcements, 0);
  EXPECT_TRUE(archive.Check().empty());
  EXPECT_FALSE(fs::exists(app.path() / "odds.sqlite"));
}

// This runs only in builds without the archive, the opposite case to the two tests above.
TEST(OddsArchiveFiles, ABuildWithoutTheArchiveSaysSoWhenOpening) {
  if (ArchiveBuilt()) GTEST_SKIP() << "this build has the odds archive";
  test::TempDir app;
  FixedClock clock{JapanTime{2026, 6, 6, 9, 0, 0}};
  OddsArchive archive;
  EXPECT_FALSE(archive.Open(app.path(), clock));
  EXPECT_NE(Utf8(archive.error()).find("含まれていません"), std::string::npos);
  EXPECT_FALSE(archive.AppendBatch(test::InputsOf({&Fetches().front(), 1})).ok());
  EXPECT_FALSE(archive.Stats().ok());
}

}  // namespace
}  // namespace torvane
