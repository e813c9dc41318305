// Which archive this build has: the SQLite store, or none in a build without SQLite and zstd
// (TORVANE_ARCHIVE off: the Windows cross build), where opening reports it.
#include "archive/archive_store.h"
#include "racing/cp932.h"

#if TORVANE_ARCHIVE
#include "archive/sqlite_archive_store.h"
#endif

namespace torvane {

bool ArchiveBuilt() { return TORVANE_ARCHIVE != 0; }

ArchiveStoreOpening OpenArchiveStore(const std::filesystem::path& file, bool create) {
#if TORVANE_ARCHIVE
  return OpenSqliteArchiveStore(file, create);
#else
  (void)file;
  (void)create;
  return {
      nullptr,
      std::string(CP932("この版のTorvane２にはｵｯｽﾞ履歴（odds.sqlite）の機能が含まれていません。")),
      {}};
#endif
}

}  // namespace torvane
