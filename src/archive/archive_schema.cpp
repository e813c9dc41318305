#include "archive/archive_schema.h"

#include <iterator>
#include <string_view>

namespace torvane {
namespace {

// Migration n takes a database from version n - 1 to version n.
constexpr std::string_view kMigrations[] = {
    // 0 -> 1: the first layout.
    R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (0);
CREATE TABLE races (
  race_id INTEGER PRIMARY KEY,
  race_key TEXT NOT NULL UNIQUE,
  race_date INTEGER NOT NULL);
CREATE INDEX races_by_date ON races (race_date);
CREATE TABLE announcements (
  id INTEGER PRIMARY KEY,
  race_id INTEGER NOT NULL REFERENCES races (race_id),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 5),
  announced INTEGER NOT NULL,
  fetched INTEGER NOT NULL,
  source INTEGER NOT NULL,
  record_size INTEGER NOT NULL,
  digest INTEGER NOT NULL,
  keyframe_id INTEGER NOT NULL,
  chain_step INTEGER NOT NULL,
  body BLOB NOT NULL);
CREATE INDEX announcements_by_chain ON announcements (race_id, kind);
CREATE INDEX announcements_by_time ON announcements (race_id, kind, announced, fetched);
)sql",
    // 1 -> 2: each delta names the row it is stored against (base_id; 0 for a keyframe), so that
    // a chain may skip back more than one record; the rows of version 1 were each stored against
    // the one before them in their chain. The index on (race_id, kind) goes: the time index
    // starts with the same columns.
    R"sql(
ALTER TABLE announcements ADD COLUMN base_id INTEGER NOT NULL DEFAULT 0;
CREATE INDEX migration_chain_steps ON announcements (keyframe_id, chain_step);
UPDATE announcements SET base_id = (
  SELECT b.id FROM announcements b
  WHERE b.keyframe_id = announcements.keyframe_id AND b.chain_step = announcements.chain_step - 1)
WHERE chain_step > 0;
DROP INDEX migration_chain_steps;
DROP INDEX announcements_by_chain;
)sql",
    // 2 -> 3: the bodies' dictionaries; the digest keeps 31 bits.
    R"sql(
CREATE TABLE dictionaries (
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 5),
  keyframes INTEGER NOT NULL CHECK (keyframes IN (0, 1)),
  content BLOB NOT NULL);
UPDATE announcements SET digest = digest & 2147483647;
)sql",
};
static_assert(std::size(kMigrations) == kArchiveSchemaVersion);

}  // namespace

int ReadSchemaVersion(SqliteDatabase& db) {
  SqliteStatement has_table(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
  if (!has_table.Step()) return -1;
  if (has_table.Int(0) == 0) return 0;
  SqliteStatement version(db, "SELECT max(version) FROM schema_version");
  if (!version.Step()) return -1;
  return static_cast<int>(version.Int(0));
}

bool MigrateSchema(SqliteDatabase& db, int from_version) {
  for (int v = from_version; v < kArchiveSchemaVersion; ++v)
    if (!db.Execute(kMigrations[v])) return false;
  SqliteStatement set(db, "UPDATE schema_version SET version = ?");
  return set.Bind(1, static_cast<std::int64_t>(kArchiveSchemaVersion)).Run();
}

}  // namespace torvane
