// The archive's tables and their versions. Version 3:
//
//   schema_version(version)            one row: the layout the database has
//   races(race_id, race_key, race_date) one row per race (race_date: yyyymmdd of the key)
//   announcements(id, race_id, kind, announced, fetched, source, record_size, digest,
//                 keyframe_id, chain_step, body, base_id)
//   dictionaries(id, kind, keyframes, content) the zstd dictionaries of the bodies, at most one
//                 per kind for keyframes and one for deltas, never changed once stored
//
// An announcement's body is the record in RecordCodec's form; keyframe_id is the id of the
// keyframe its chain starts from (its own id for a keyframe), chain_step its place in that chain
// (0 for the keyframe, then in the order the records were stored, id order) and base_id the row
// of the same chain with a smaller step that a delta is stored against (0 for a keyframe). digest
// is the FNV-1a 64 of the record cut to its low 31 bits (a 4-byte integer to SQLite), to find a
// duplicate without decoding; rows of version 2 had all 64 bits.
//
// A migration moves a database one version forward; they run in order in one transaction when
// a database of an older version is opened. A database of a newer version is left as it is.
#pragma once

#include <string>

#include "archive/sqlite_statement.h"

namespace torvane {

inline constexpr int kArchiveSchemaVersion = 3;

// The database's version (0 for a database without the archive's tables), or -1 with the
// database's error when it cannot be read.
int ReadSchemaVersion(SqliteDatabase& db);

// Creates the tables of a fresh database or runs the migrations of an older one up to
// kArchiveSchemaVersion, inside the caller's transaction. False on failure (db.error()).
bool MigrateSchema(SqliteDatabase& db, int from_version);

}  // namespace torvane
