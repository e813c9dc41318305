// The storage behind OddsArchive: an interface, so that a build without SQLite and zstd has the
// archive's functions (archive_availability.cpp is the one place that knows which build this is).
//
// A store receives only validated entries (OddsArchive checks every record first) and reports
// failures as messages (CP932); it never throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/odds_archive.h"

namespace torvane {

class ArchiveStore {
 public:
  virtual ~ArchiveStore() = default;

  virtual bool read_only() const = 0;
  // Stores the entries in one transaction: added and duplicates counted, or error set and
  // nothing stored.
  virtual ArchiveAppendOutcome Append(std::span<const ArchiveEntry> entries) = 0;
  virtual ArchiveRead<std::vector<ArchiveEntry>> Series(std::string_view race_key,
                                                        int kind) const = 0;
  virtual ArchiveRead<std::optional<ArchiveEntry>> AtOrBefore(std::string_view race_key, int kind,
                                                              std::int64_t limit) const = 0;
  virtual ArchiveRead<std::vector<std::optional<ArchiveEntry>>> AtOrBeforeEach(
      std::span<const ArchiveLookup> lookups, TaskTeam* team) const = 0;
  virtual ArchiveRead<std::vector<std::int64_t>> AnnouncementTimes(
      std::string_view race_key) const = 0;
  virtual ArchiveRead<std::vector<ArchiveRace>> Races(int from_date, int to_date) const = 0;
  // Announcements, races and raw bytes (the caller adds the files' sizes).
  virtual ArchiveRead<ArchiveStats> Counts() const = 0;
  // The database's own problems, and those `validate` finds in every decoded entry (empty text:
  // none).
  virtual std::vector<std::string> Check(
      const std::function<std::string(const ArchiveEntry&)>& validate) const = 0;
};

// What opening a store gave.
struct ArchiveStoreOpening {
  std::unique_ptr<ArchiveStore> store;  // null when it could not be opened
  std::string error;                    // CP932, when store is null
  std::string notice;                   // CP932: opened read-only (a newer version's database)
};

// Opens (with `create`: creating when missing) the database file.
ArchiveStoreOpening OpenArchiveStore(const std::filesystem::path& file, bool create);

}  // namespace torvane
