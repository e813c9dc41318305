// The odds archive: every odds announcement the program receives, kept in one SQLite database
// AppDir/odds.sqlite, and read back as the series of a race and kind or as the announcement in
// force at a time (docs/archive.md).
//
// An announcement is one odds record (O1-O5, the stored line without CR LF, CP932 bytes exactly
// as received) with its race key, kind, announcement time, the Japan time it was fetched and its
// source. The same announcement received again (same race, kind, announcement time and bytes) is
// counted as a duplicate and not stored twice; the same announcement time with other bytes is
// kept too, and "the record at time t" is then the one fetched last. A record that is not a
// well-formed odds record of its race and kind, as the odds files would refuse it, is refused
// with a message naming the race and kind; the rest of its batch is stored.
//
// Durability: the database runs in WAL mode with synchronous=NORMAL. Every batch is one
// transaction: a kill of the program at any point, during an append included, leaves a database
// that opens and holds every batch whose append returned, and none of a batch in part. A power
// loss or a crash of the operating system can also take back the batches committed since the
// last checkpoint of the write-ahead log (at most about 1 MB of the log), never part of a
// batch; the database stays consistent.
//
// Failures never throw: a database that cannot be opened or written (disk full, locked by another
// process beyond the busy timeout of five seconds, corrupt, a read-only folder) is reported as a
// message (CP932, Japanese) and the caller goes on. A database made by a newer version of the
// program opens read-only with a message saying so. Builds without SQLite and zstd (the Windows
// cross build) have this interface, but Open reports that the archive is not part of the build.
//
// One OddsArchive is one connection and is used from one thread at a time; several processes
// may use the same database (SQLite's locking, the busy timeout).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/clock.h"

namespace torvane {

// Where an announcement came from. The numbers are stored: never renumber.
enum class ArchiveSource {
  Automatic = 1,          // the automatic odds acquisition (ｵｯｽﾞ自動取得)
  Manual = 2,             // an odds fetch started by hand
  QuickOdds = 3,          // 速報ｵｯｽﾞ
  SeriesCapture = 4,      // a capture of every announcement of a race through the day
  ServiceTimeSeries = 5,  // the service's odds time series
  CompanionImport = 6,    // the companion viewer's time series (時系列ｵｯｽﾞより取得)
};
// "automatic", "manual", "quick-odds", "series-capture", "service-time-series",
// "companion-import"; "unknown" for a number no version knows.
std::string_view ArchiveSourceName(ArchiveSource source);
std::optional<ArchiveSource> ArchiveSourceFromNumber(int number);

// False in a build without SQLite and zstd, whose archive only reports that it is missing.
bool ArchiveBuilt();

// The name of the database file in the application folder.
inline constexpr std::string_view kOddsArchiveFile = "odds.sqlite";

// One record to keep.
struct ArchiveInput {
  std::string_view race_key;  // 16 digits
  int kind = 0;               // 1..5 (O1..O5)
  std::string_view record;    // the stored line: exactly kWidthO[kind] bytes
  ArchiveSource source = ArchiveSource::Automatic;
  std::int64_t fetched = 0;  // yyyymmddhhmmss (Japan time); 0: the clock's now
};

// One stored announcement.
struct ArchiveEntry {
  std::string race_key;
  int kind = 0;
  std::int64_t announced = 0;  // yyyymmddhhmm
  std::int64_t fetched = 0;    // yyyymmddhhmmss
  ArchiveSource source = ArchiveSource::Automatic;
  std::string record;

  friend bool operator==(const ArchiveEntry&, const ArchiveEntry&) = default;
};

// The announcement time of an odds record of the race as yyyymmddhhmm: positions 28-35
// (MMDDhhmm) in the year of the race key, or the year before when that month-day lies after the
// race's (an announcement before New Year of a race in January); nullopt when they do not form a
// real date and time.
std::optional<std::int64_t> AnnouncedAt(std::string_view record, std::string_view race_key);

// Empty when the record is a well-formed odds record of the race and kind (the odds files' rule:
// StorableOddsKind, the race key of its positions 12-27, a real announcement time); otherwise the
// refusal (CP932), naming the race and kind.
std::string OddsRecordProblem(std::string_view race_key, int kind, std::string_view record);

// What an append did. On error nothing of the batch was stored (added and duplicates are 0).
struct ArchiveAppendOutcome {
  int added = 0;
  int duplicates = 0;
  int refused = 0;
  std::vector<std::string> refusals;  // CP932, one per refused record
  std::string error;                  // CP932; empty when the batch was committed
  bool ok() const { return error.empty(); }
};

// A read: the value, or an error (CP932) and an empty value.
template <class T>
struct ArchiveRead {
  T value{};
  std::string error;
  bool ok() const { return error.empty(); }
};

// A race of the archive.
struct ArchiveRace {
  std::string race_key;
  int announcements = 0;             // records of all kinds
  std::int64_t first_announced = 0;  // yyyymmddhhmm
  std::int64_t last_announced = 0;
};

struct ArchiveStats {
  std::int64_t announcements = 0;
  std::int64_t races = 0;
  std::int64_t raw_bytes = 0;   // the stored records' bytes
  std::int64_t disk_bytes = 0;  // the database file and its write-ahead log
};

// How Open treats a missing database.
enum class ArchiveAccess {
  Write,  // created when missing
  Read,   // not created: a missing database reads as empty
};

class ArchiveStore;
class TaskTeam;

// One moment asked of AtOrBeforeEach.
struct ArchiveLookup {
  std::string_view race_key;
  int kind = 0;
  std::int64_t announced_limit = 0;  // yyyymmddhhmm
};

class OddsArchive {
 public:
  OddsArchive();
  ~OddsArchive();
  OddsArchive(const OddsArchive&) = delete;
  OddsArchive& operator=(const OddsArchive&) = delete;

  // Opens AppDir/odds.sqlite. False with error() set when it cannot be opened; true with notice()
  // set when it opened read-only (made by a newer version). The clock gives the fetched time of
  // the records appended without one; it must outlive the archive.
  bool Open(const std::filesystem::path& app_dir, const Clock& clock,
            ArchiveAccess access = ArchiveAccess::Write);
  const std::string& error() const { return error_; }    // CP932
  const std::string& notice() const { return notice_; }  // CP932
  bool is_open() const { return open_; }
  bool read_only() const;
  const std::filesystem::path& file() const { return file_; }

  // Keeps the records of one batch (one race's fetch of up to five kinds, or a whole import) in
  // one transaction.
  ArchiveAppendOutcome AppendBatch(std::span<const ArchiveInput> batch);

  // Every announcement of a race and kind, by announcement time, then fetched time, then the
  // order they were stored in.
  ArchiveRead<std::vector<ArchiveEntry>> Series(std::string_view race_key, int kind) const;
  // The newest announcement at or before a time (yyyymmddhhmm); of several with that announcement
  // time, the one fetched last. An empty value when there is none.
  ArchiveRead<std::optional<ArchiveEntry>> AtOrBefore(std::string_view race_key, int kind,
                                                      std::int64_t announced_limit) const;
  // AtOrBefore of each lookup, in their order, at once: the rows their records rest on are read
  // once, and the records decoded on both lanes of `team` when one is given (a day's races at a
  // pair of times). The whole read fails when one of them cannot be read.
  ArchiveRead<std::vector<std::optional<ArchiveEntry>>> AtOrBeforeEach(
      std::span<const ArchiveLookup> lookups, TaskTeam* team = nullptr) const;
  // The distinct announcement times (yyyymmddhhmm) of a race, every kind, oldest first; read
  // from the index without decoding a record.
  ArchiveRead<std::vector<std::int64_t>> AnnouncementTimes(std::string_view race_key) const;
  // The races whose date (yyyymmdd, the key's first eight digits) lies in [from_date, to_date],
  // in race-key order.
  ArchiveRead<std::vector<ArchiveRace>> Races(int from_date, int to_date) const;
  ArchiveRead<std::vector<ArchiveRace>> RacesOfDay(int date) const { return Races(date, date); }
  ArchiveRead<ArchiveStats> Stats() const;
  // The problems found (CP932), none when the database is sound: SQLite's integrity check, and
  // every stored record decodes to a well-formed odds record of its race and kind with its stored
  // announcement time.
  std::vector<std::string> Check() const;

 private:
  std::unique_ptr<ArchiveStore> store_;
  const Clock* clock_ = nullptr;
  std::filesystem::path file_;
  std::string error_;
  std::string notice_;
  bool open_ = false;
};

}  // namespace torvane
