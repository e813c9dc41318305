// The odds archive's database reached from outside the archive, as another process or a damaged
// disk would: a newer version's layout, a record that no longer decodes, a lock held by another
// connection. Built only with the archive (it uses SQLite itself).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "archive/archive_fixture.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Fetches;
using test::OddsArchiveTest;
using test::Utf8;

// A statement on the database file from outside the archive (another process, a damaged disk).
void Sql(const fs::path& app, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((app / "odds.sqlite").string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(OddsArchiveTest, CheckAndReadsNameARecordThatNoLongerDecodes) {
  AppendAll(archive_, Fetches());
  EXPECT_TRUE(archive_.Check().empty());
  const std::string race = Fetches().front().race_key;
  // The second O5 record of the first race, a delta, damaged; the later deltas of its chain
  // cannot be decoded either.
  Sql(app_.path(),
      "UPDATE announcements SET body = X'5800' WHERE id = (SELECT id FROM announcements "
      "WHERE kind = 5 ORDER BY id LIMIT 1 OFFSET 1)");
  const std::vector<std::string> problems = archive_.Check();
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(Utf8(problems.front()).find("ﾚｰｽ" + race + " O5"), std::string::npos)
      << Utf8(problems.front());
  const ArchiveRead<std::vector<ArchiveEntry>> series = archive_.Series(race, 5);
  EXPECT_FALSE(series.ok());
  EXPECT_NE(Utf8(series.error).find("復元できません"), std::string::npos) << Utf8(series.error);
  // The other kinds are whole.
  EXPECT_EQ(Records(archive_.Series(race, 4).value), Expected(race, 4));
}

TEST_F(OddsArchiveTest, ALockedDatabaseFailsTheBatchWholeAndTheNextOneGoesIn) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((app_.path() / "odds.sqlite").string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const test::OddsFetch& fetch = Fetches().front();
  const ArchiveAppendOutcome locked = archive_.AppendBatch(test::InputsOf({&fetch, 1}));
  EXPECT_FALSE(locked.ok());
  EXPECT_EQ(locked.added, 0);
  EXPECT_NE(Utf8(locked.error).find("ｵｯｽﾞ履歴に書き込めません"), std::string::npos)
      << Utf8(locked.error);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  AppendAll(archive_, {&fetch, 1});
  EXPECT_EQ(archive_.Stats().value.announcements, 5);
}

// A database of a newer version opens read-only: reads work, appends say why they cannot.
TEST_F(OddsArchiveTest, ANewerVersionsDatabaseOpensReadOnly) {
  const test::OddsFetch& fetch = Fetches().front();
  AppendAll(archive_, {&fetch, 1});
  Sql(app_.path(), "UPDATE schema_version SET version = 2");

  OddsArchive newer;
  ASSERT_TRUE(newer.Open(app_.path(), clock_)) << Utf8(newer.error());
  EXPECT_TRUE(newer.read_only());
  EXPECT_NE(Utf8(newer.notice()).find("読み取り専用"), std::string::npos) << Utf8(newer.notice());
  EXPECT_EQ(newer.Series(fetch.race_key, 1).value.size(), 1u);
  const ArchiveAppendOutcome outcome = newer.AppendBatch(test::InputsOf({&Fetches()[1], 1}));
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, newer.notice());
}

}  // namespace
}  // namespace torvane
