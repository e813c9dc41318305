/*
 * Checks odds records, turns them into entries and hands them to the ArchiveStore that Open
 * obtained, then forwards each read to that store. Without a store there are two cases: open_
 * true, a Read-mode open of a missing database, where reads return empty values without error; and
 * open_ false, a failed or absent open, where reads return the not-open message. Validation is
 * shared between AppendBatch and Check, so a stored record is checked by the same rule it was
 * accepted under.
 */
#include "archive/odds_archive.h"

#include <system_error>

#include "archive/archive_store.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

std::int64_t FetchedNumber(const JapanTime& t) {
  // Shifts each field left by two decimal digits, so the result reads yyyymmddhhmmss as a single
  // number.
  return ((((t.year * 100LL + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100 +
         t.second;
}

std::string NotOpen() { return std::string(CP932("ｵｯｽﾞ履歴が開かれていません。")); }

}  // namespace

std::string_view ArchiveSourceName(ArchiveSource source) {
  switch (source) {
    case ArchiveSource::Automatic:
      return "automatic";
    case ArchiveSource::Manual:
      return "manual";
    case ArchiveSource::QuickOdds:
      return "quick-odds";
    case ArchiveSource::SeriesCapture:
      return "series-capture";
    case ArchiveSource::ServiceTimeSeries:
      return "service-time-series";
    case ArchiveSource::CompanionImport:
      return "companion-import";
  }
  return "unknown";
}

std::optional<ArchiveSource> ArchiveSourceFromNumber(int number) {
  // Only 1 to 6 map to an ArchiveSource value; anything else, such as a stored number no version
  // knows, gives nullopt.
  if (number < 1 || number > 6) return std::nullopt;
  return static_cast<ArchiveSource>(number);
}

std::optional<std::int64_t> AnnouncedAt(std::string_view record, std::string_view race_key) {
  const std::string_view announced = FieldAt(record, odds::kAnnounced, odds::kAnnouncedLen);
  if (announced.size() != 8 || race_key.size() < 8) return std::nullopt;
  for (char c : announced)
    if (c < '0' || c > '9') return std::nullopt;
  long long year = ReadInt(race_key.substr(0, 4));
  // Both sides are zero-padded four-digit MMDD strings, so the text comparison orders them as
  // dates: a 12xx announcement for a race whose key has 01xx is given the key's year minus one.
  if (announced.substr(0, 4) > race_key.substr(4, 4)) --year;
  const std::string text = Format("%04lld/%.2s/%.2s %.2s:%.2s", year, announced.data(),
                                  announced.data() + 2, announced.data() + 4, announced.data() + 6);
  // The formatted text is checked only as a real date and time; the returned value is built from
  // the digits instead.
  if (!ParseDateTimeText(text, '/', true)) return std::nullopt;
  // year times 10^8 plus the eight MMDDhhmm digits yields yyyymmddhhmm.
  return year * 100000000LL + ReadInt(announced);
}

std::string OddsRecordProblem(std::string_view race_key, int kind, std::string_view record) {
  const std::string what = Utf8ToCp932Lossy("ﾚｰｽ" + std::string(race_key.substr(0, 16)) + " O" +
                                            std::to_string(kind) + "：");
  // The checks run in order and the first one that fails gives the message, so a bad kind is
  // reported before the record is examined.
  if (kind < 1 || kind > 5) return what + std::string(CP932("ｵｯｽﾞの種類が1～5ではありません。"));
  if (StorableOddsKind(record) != kind)
    return what + std::string(CP932("この種類のｵｯｽﾞﾚｺｰﾄﾞとして正しくないため保存しません。"));
  if (FieldAt(record, head::kRaceKey, head::kRaceKeyLen) != race_key)
    return what + std::string(CP932("ﾚｺｰﾄﾞのﾚｰｽｷｰが違うため保存しません。"));
  if (!AnnouncedAt(record, race_key))
    return what + std::string(CP932("発表時刻が正しくないため保存しません。"));
  return {};
}

OddsArchive::OddsArchive() = default;
OddsArchive::~OddsArchive() = default;

bool OddsArchive::Open(const fs::path& app_dir, const Clock& clock, ArchiveAccess access) {
  store_.reset();
  open_ = false;
  error_.clear();
  notice_.clear();
  clock_ = &clock;
  file_ = app_dir / std::string(kOddsArchiveFile);
  if (access == ArchiveAccess::Read && ArchiveBuilt()) {
    std::error_code ec;
    // A missing file with no filesystem error counts as an empty archive: open_ is set and store_
    // stays null. If the existence test itself fails, the code goes on to a real open.
    if (!fs::exists(file_, ec) && !ec) {  // nothing archived yet: reads are empty
      open_ = true;
      return true;
    }
  }
  // Only Write access lets the store create the file; a build without the archive always gets the
  // error back here.
  ArchiveStoreOpening opening = OpenArchiveStore(file_, access == ArchiveAccess::Write);
  if (!opening.store) {
    error_ = std::move(opening.error);
    return false;
  }
  store_ = std::move(opening.store);
  notice_ = std::move(opening.notice);
  open_ = true;
  return true;
}

bool OddsArchive::read_only() const { return !store_ || store_->read_only(); }

ArchiveAppendOutcome OddsArchive::AppendBatch(std::span<const ArchiveInput> batch) {
  ArchiveAppendOutcome outcome;
  if (!store_) {
    // The open error is preferred when one was recorded; otherwise, including the empty Read case,
    // the not-open text is used.
    outcome.error = open_ ? NotOpen() : (error_.empty() ? NotOpen() : error_);
    return outcome;
  }
  if (store_->read_only()) {
    outcome.error = notice_.empty() ? NotOpen() : notice_;
    return outcome;
  }
  // Taken once, so every record in the batch that has no fetched time gets the same time.
  const std::int64_t now = FetchedNumber(clock_->Now());
  std::vector<ArchiveEntry> entries;
  entries.reserve(batch.size());
  for (const ArchiveInput& input : batch) {
    std::string problem = OddsRecordProblem(input.race_key, input.kind, input.record);
    if (!problem.empty()) {
      ++outcome.refused;
      outcome.refusals.push_back(std::move(problem));
      continue;
    }
    ArchiveEntry entry;
    entry.race_key = std::string(input.race_key);
    entry.kind = input.kind;
    // There is always a value here, because OddsRecordProblem has already refused any record whose
    // announcement time is not real.
    entry.announced = *AnnouncedAt(input.record, input.race_key);
    entry.fetched = input.fetched != 0 ? input.fetched : now;
    entry.source = input.source;
    entry.record = std::string(input.record);
    entries.push_back(std::move(entry));
  }
  // When every record was refused, or the batch was empty, the store is never called and the
  // outcome reports no error.
  if (entries.empty()) return outcome;
  ArchiveAppendOutcome stored = store_->Append(entries);
  outcome.added = stored.added;
  outcome.duplicates = stored.duplicates;
  outcome.error = std::move(stored.error);
  return outcome;
}

ArchiveRead<std::vector<ArchiveEntry>> OddsArchive::Series(std::string_view race_key,
                                                           int kind) const {
  if (!store_) return {{}, open_ ? std::string() : NotOpen()};
  return store_->Series(race_key, kind);
}

ArchiveRead<std::optional<ArchiveEntry>> OddsArchive::AtOrBefore(std::string_view race_key,
                                                                 int kind,
                                                                 std::int64_t limit) const {
  if (!store_) return {{}, open_ ? std::string() : NotOpen()};
  return store_->AtOrBefore(race_key, kind, limit);
}

ArchiveRead<std::vector<std::optional<ArchiveEntry>>> OddsArchive::AtOrBeforeEach(
    std::span<const ArchiveLookup> lookups, TaskTeam* team) const {
  if (!store_)
    return {std::vector<std::optional<ArchiveEntry>>(open_ ? lookups.size() : 0),
            open_ ? std::string() : NotOpen()};
  return store_->AtOrBeforeEach(lookups, team);
}

ArchiveRead<std::vector<std::int64_t>> OddsArchive::AnnouncementTimes(
    std::string_view race_key) const {
  if (!store_) return {{}, open_ ? std::string() : NotOpen()};
  return store_->AnnouncementTimes(race_key);
}

ArchiveRead<std::vector<ArchiveRace>> OddsArchive::Races(int from_date, int to_date) const {
  if (!store_) return {{}, open_ ? std::string() : NotOpen()};
  return store_->Races(from_date, to_date);
}

ArchiveRead<ArchiveStats> OddsArchive::Stats() const {
  if (!store_) return {{}, open_ ? std::string() : NotOpen()};
  ArchiveRead<ArchiveStats> stats = store_->Counts();
  if (!stats.ok()) return stats;
  fs::path wal = file_;
  wal += "-wal";
  // Adds the sizes of the database and of its "-wal" log; a file that cannot be sized, such as a
  // missing log, adds nothing.
  for (const fs::path& file : {file_, wal}) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec) stats.value.disk_bytes += static_cast<std::int64_t>(size);
  }
  return stats;
}

std::vector<std::string> OddsArchive::Check() const {
  if (!store_) {
    // An open archive that has no database file has nothing to check.
    if (open_) return {};
    return {error_.empty() ? NotOpen() : error_};
  }
  return store_->Check([](const ArchiveEntry& entry) -> std::string {
    std::string problem = OddsRecordProblem(entry.race_key, entry.kind, entry.record);
    if (!problem.empty()) return problem;
    // Beyond being well-formed, the announcement time recomputed from the record must equal the
    // stored column.
    if (AnnouncedAt(entry.record, entry.race_key) != entry.announced)
      return Utf8ToCp932Lossy("ﾚｰｽ" + entry.race_key + " O" + std::to_string(entry.kind) + "：") +
             std::string(CP932("ﾚｺｰﾄﾞの発表時刻が保存された発表時刻と違います。"));
    return {};
  });
}

}  // namespace torvane
