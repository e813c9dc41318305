// The archive's store in SQLite (the tables: archive_schema.h; the record bodies:
// record_codec.h). Opening sets pages of 16 KB (a new database), WAL mode, synchronous=NORMAL, a
// busy timeout of five seconds and a write-ahead log checkpointed every 64 pages (about 1 MB)
// and emptied then; then it creates or migrates the tables.
#pragma once

#include <filesystem>

#include "archive/archive_store.h"

namespace torvane {

ArchiveStoreOpening OpenSqliteArchiveStore(const std::filesystem::path& file, bool create);

}  // namespace torvane
