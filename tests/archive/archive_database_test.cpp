// The odds archive's database reached from outside the archive, as another process or a damaged
// disk would: a newer version's layout, a record that no longer decodes, a lock held by another
// connection. Built only with the archive (it uses SQLite itself).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "archive/archive_schema.h"
#include "archive/record_codec.h"
#include "support/temp_dir.h"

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
  Sql(app_.path(),
      ("UPDATE schema_version SET version = " + std::to_string(kArchiveSchemaVersion + 1)).c_str());

  OddsArchive newer;
  ASSERT_TRUE(newer.Open(app_.path(), clock_)) << Utf8(newer.error());
  EXPECT_TRUE(newer.read_only());
  EXPECT_NE(Utf8(newer.notice()).find("読み取り専用"), std::string::npos) << Utf8(newer.notice());
  EXPECT_EQ(newer.Series(fetch.race_key, 1).value.size(), 1u);
  const ArchiveAppendOutcome outcome = newer.AppendBatch(test::InputsOf({&Fetches()[1], 1}));
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, newer.notice());
}

// A database of the first layout, in which each delta was stored against the record before it in
// its chain (a keyframe every 16 records), is brought to the current layout when opened and reads
// the same: every series, a record at a time, a duplicate recognised, appends going on from it.
TEST_F(OddsArchiveTest, AFirstLayoutDatabaseIsMigratedAndReadsTheSame) {
  const test::TempDir old_app;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((old_app.path() / "odds.sqlite").string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (1);
CREATE TABLE races (race_id INTEGER PRIMARY KEY, race_key TEXT NOT NULL UNIQUE,
                    race_date INTEGER NOT NULL);
CREATE INDEX races_by_date ON races (race_date);
CREATE TABLE announcements (
  id INTEGER PRIMARY KEY, race_id INTEGER NOT NULL REFERENCES races (race_id),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 5), announced INTEGER NOT NULL,
  fetched INTEGER NOT NULL, source INTEGER NOT NULL, record_size INTEGER NOT NULL,
  digest INTEGER NOT NULL, keyframe_id INTEGER NOT NULL, chain_step INTEGER NOT NULL,
  body BLOB NOT NULL);
CREATE INDEX announcements_by_chain ON announcements (race_id, kind);
CREATE INDEX announcements_by_time ON announcements (race_id, kind, announced, fetched);
)sql", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    RecordCodec codec;
    std::map<std::string, std::int64_t> race_ids;
    std::map<std::pair<std::string, int>, std::pair<std::int64_t, std::int64_t>> chain;  // keyframe, step
    std::map<std::pair<std::string, int>, std::string> previous;
    std::int64_t id = 0;
    for (const test::OddsFetch& fetch : Fetches()) {
      if (!race_ids.contains(fetch.race_key)) {
        race_ids[fetch.race_key] = static_cast<std::int64_t>(race_ids.size()) + 1;
        const std::string sql = "INSERT INTO races VALUES (" +
                                std::to_string(race_ids[fetch.race_key]) + ", '" + fetch.race_key +
                                "', " + fetch.race_key.substr(0, 8) + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      }
      for (int kind = 1; kind <= 5; ++kind) {
        const std::string& record = fetch.records[static_cast<size_t>(kind - 1)];
        auto& [keyframe, step] = chain[{fetch.race_key, kind}];
        const bool delta = keyframe != 0 && step + 1 < 16;
        step = delta ? step + 1 : 0;
        if (!delta) keyframe = id + 1;
        const std::string body =
            codec.Encode(record, delta ? previous[{fetch.race_key, kind}] : std::string());
        previous[{fetch.race_key, kind}] = record;
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO announcements VALUES "
                                     "(?, ?, ?, ?, 20260606120000, 4, ?, ?, ?, ?, ?)",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        std::uint64_t digest = 14695981039346656037ULL;  // FNV-1a 64
        for (char c : record) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        sqlite3_bind_int64(insert, 1, ++id);
        sqlite3_bind_int64(insert, 2, race_ids[fetch.race_key]);
        sqlite3_bind_int64(insert, 3, kind);
        sqlite3_bind_int64(insert, 4, *AnnouncedAt(record, fetch.race_key));
        sqlite3_bind_int64(insert, 5, static_cast<std::int64_t>(record.size()));
        sqlite3_bind_int64(insert, 6, static_cast<std::int64_t>(digest));
        sqlite3_bind_int64(insert, 7, keyframe);
        sqlite3_bind_int64(insert, 8, step);
        sqlite3_bind_blob(insert, 9, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(insert);
      }
    }
    sqlite3_close(db);
  }

  OddsArchive migrated;
  ASSERT_TRUE(migrated.Open(old_app.path(), clock_)) << Utf8(migrated.error());
  EXPECT_FALSE(migrated.read_only());
  EXPECT_TRUE(migrated.Check().empty());
  const std::string race = Fetches().front().race_key;
  for (int kind = 1; kind <= 5; ++kind)
    EXPECT_EQ(Records(migrated.Series(race, kind).value), Expected(race, kind)) << kind;
  const std::vector<std::string> o5 = Expected(race, 5);
  const std::optional<ArchiveEntry> middle =
      migrated.AtOrBefore(race, 5, *AnnouncedAt(o5[20], race)).value;
  ASSERT_TRUE(middle.has_value());
  EXPECT_EQ(middle->record, o5[20]);
  // A fetch received again is recognised in the migrated rows.
  const ArchiveAppendOutcome again = migrated.AppendBatch(test::InputsOf({&Fetches()[5], 1}));
  EXPECT_EQ(again.duplicates, 5);
  EXPECT_EQ(again.added, 0);
}

// How many of a query's rows there are, read from outside the archive.
std::int64_t Count(const fs::path& app, const char* sql) {
  sqlite3* db = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open((app / "odds.sqlite").string().c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      n = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return n;
}

TEST_F(OddsArchiveTest, DictionariesAreTrainedFromStoredRecordsAndReadByEveryConnection) {
  OddsArchive opened_before;  // knows no dictionary when the other connection stores them
  ASSERT_TRUE(opened_before.Open(app_.path(), clock_));
  AppendAll(archive_, Fetches());
  // The three races' deltas are enough for a dictionary of every kind; their few keyframes not.
  EXPECT_EQ(Count(app_.path(), "SELECT count(*) FROM dictionaries WHERE keyframes = 0"), 5);
  EXPECT_EQ(Count(app_.path(), "SELECT count(*) FROM dictionaries WHERE keyframes = 1"), 0);
  EXPECT_GT(Count(app_.path(), "SELECT count(*) FROM announcements WHERE hex(substr(body, 2, 1)) "
                               "<> '00' AND hex(substr(body, 1, 1)) = '64'"),
            0);
  for (const std::string& race : {Fetches().front().race_key, Fetches().back().race_key})
    for (int kind = 1; kind <= 5; ++kind)
      EXPECT_EQ(Records(opened_before.Series(race, kind).value), Expected(race, kind)) << kind;
  EXPECT_TRUE(opened_before.Check().empty());

  // A dictionary damaged on disk: the records compressed with it are named, not read wrong.
  Sql(app_.path(), "UPDATE dictionaries SET content = zeroblob(64) WHERE kind = 5");
  OddsArchive reopened;
  ASSERT_TRUE(reopened.Open(app_.path(), clock_, ArchiveAccess::Read));
  const std::vector<std::string> problems = reopened.Check();
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(Utf8(problems.front()).find("O5"), std::string::npos) << Utf8(problems.front());
  EXPECT_FALSE(reopened.Series(Fetches().front().race_key, 5).ok());
  EXPECT_EQ(Records(reopened.Series(Fetches().front().race_key, 4).value),
            Expected(Fetches().front().race_key, 4));
}

}  // namespace
}  // namespace torvane
