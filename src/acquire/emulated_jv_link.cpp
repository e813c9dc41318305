/*
 * Serves JV-Link calls from a service folder. JVInit and JVSetUIProperties read the settings and
 * keep or replace the virtual clock. JVOpen and JVRTOpen each build the cycle's list of files.
 * JVStatus and waiting reads advance the download counter. JVRead walks that list with a file
 * cursor and a record cursor, and EndCycle resets every per-cycle counter. Faults from the faults
 * file are matched in two ways: per operation, by a call count that lasts as long as the emulator,
 * and, for JVRead and JVStatus, by counts that restart with each cycle.
 */
#include "acquire/emulated_jv_link.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>
#include <thread>

#include "racing/bytes.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// yyyymmdd of a Japan time as a number.
int DateNumber(const JapanTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

// This week's meetings: Tuesday to Monday around today, so that a Monday meeting belongs to the
// weekend before it.
std::pair<int, int> ThisWeek(const JapanTime& now) {
  const JapanTime midnight{now.year, now.month, now.day, 0, 0, 0};
  // Whole Japan days since 1970-01-01, a Thursday; midnight makes the division exact.
  const std::int64_t days = (ToUnixSeconds(midnight) + 9 * 3600) / 86400;
  // Day 0 gives (0 + 4) % 7 = 4, a Thursday. The second modulo keeps days before 1970 in the range
  // 0..6.
  const int weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 0 Sunday
  // Days back to the latest Tuesday: Tuesday gives 0, Sunday 5 and Monday 6. A Monday therefore
  // closes the week that began six days earlier.
  const int back = (weekday - 2 + 7) % 7;
  const JapanTime first = AddDays(midnight, -back);
  return {DateNumber(first), DateNumber(AddDays(first, 6))};
}

// The announcement time of an odds record of the race: MMDDhhmm in the race's year, or the year
// before when the month-day lies after the race's.
std::optional<std::int64_t> AnnouncedAt(std::string_view record, std::string_view key) {
  const std::string_view announced = FieldAt(record, odds::kAnnounced, odds::kAnnouncedLen);
  if (!service::IsDigits(announced, 8)) return std::nullopt;
  int year = static_cast<int>(ReadInt(key.substr(0, 4)));
  // MMDD strings of fixed width compare like numbers. For a race dated 20250105, an announcement
  // of 12301530 sorts after 0105, so the year becomes 2024.
  if (announced.substr(0, 4) > key.substr(4, 4)) --year;
  // The year and the eight digits make yyyyMMDDhhmm. Digits that do not form a real time give
  // nullopt.
  std::optional<JapanTime> t =
      service::ParseDigitTime(Format("%04d", year) + std::string(announced));
  if (!t) return std::nullopt;
  return ToUnixSeconds(*t);
}

bool IsOddsKind(RecordKind kind) {
  return kind == RecordKind::O1 || kind == RecordKind::O2 || kind == RecordKind::O3 ||
         kind == RecordKind::O4 || kind == RecordKind::O5;
}

// A record of the race: well formed, of one of the kinds and with the race's key.
bool IsRecordOf(std::string_view record, std::string_view key, bool (*kind_ok)(RecordKind)) {
  // The kind test is a plain function pointer, so only capture-less lambdas can be passed, as
  // OpenResults does.
  std::optional<RecordKind> kind = service::KindOf(record);
  return kind && kind_ok(*kind) && service::IsWellFormedRecord(record) &&
         FieldAt(record, head::kRaceKey, head::kRaceKeyLen) == key;
}

// One odds record of a race with its announcement time (seconds since 1970).
struct AnnouncedRecord {
  std::string record;
  std::int64_t at = 0;
};

// The odds records of the race's file in the service folder, in file order. kNoData when the race
// has no odds file; kServerBadResponse when the file cannot be read or holds anything but
// well-formed O1-O5 records of the race with valid announcement times.
int ReadRaceOdds(const fs::path& folder, std::string_view key,
                 std::vector<AnnouncedRecord>& records) {
  // Records are appended to the caller's vector, which is not cleared. On kServerBadResponse, the
  // lines pushed before the bad one stay there, and both callers return at once in that case.
  const std::string name = std::string(key) + std::string(service::kRaceFileExtension);
  std::optional<fs::path> path =
      service::FindFileNamed(folder / service::kRealtimeFolder / service::kOddsFolder, name);
  if (!path) return jv::kNoData;
  std::optional<std::vector<std::string>> lines = service::ReadRecordLines(*path);
  if (!lines) return jv::kServerBadResponse;
  for (std::string& line : *lines) {
    std::optional<std::int64_t> at = AnnouncedAt(line, key);
    // A single line that is malformed, from another race, of another kind or without a valid time
    // fails the whole race.
    if (!IsRecordOf(line, key, IsOddsKind) || !at) return jv::kServerBadResponse;
    records.push_back({std::move(line), *at});
  }
  return jv::kOk;
}

}  // namespace

// Nothing is read here: settings and faults wait for JVInit, and until then every operation that
// checks the start reports kNotInitialised.
EmulatedJvLink::EmulatedJvLink(fs::path service_folder, const Clock& host_clock,
                               VirtualClock::SteadySource steady)
    : folder_(std::move(service_folder)), host_clock_(host_clock), steady_(std::move(steady)) {}

EmulatedJvLink::~EmulatedJvLink() = default;

const Clock& EmulatedJvLink::ServiceClock() const {
  return virtual_clock_ ? static_cast<const Clock&>(*virtual_clock_) : host_clock_;
}

std::int64_t EmulatedJvLink::NowSeconds() const { return ToUnixSeconds(ServiceClock().Now()); }

void EmulatedJvLink::SpendOpenTime() {
  // Without valid settings an open takes no time.
  const int seconds = settings_ ? settings_->seconds_per_open : 0;
  if (seconds <= 0) return;
  const std::int64_t until = NowSeconds() + seconds;
  if (virtual_clock_) {
    // A virtual clock jumps ahead at once, so no real time passes.
    virtual_clock_->SkipTo(JapanTimeFromUnixSeconds(until));
    return;
  }
  // The host clock cannot be moved: it is waited on, for at most as many real seconds (a
  // virtual host clock may be standing still).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Polls every 2 ms. The steady deadline ends the wait even when the host clock never reaches
  // `until`.
  while (NowSeconds() < until && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool EmulatedJvLink::ReloadFaults() {
  // Cleared first, so a malformed or unreadable faults file leaves no faults in force as well as
  // returning false.
  faults_.clear();
  const fs::path path = folder_ / service::kFaultsFile;
  std::error_code ec;
  // A missing file means no faults. Only a failure of the existence check itself counts as an
  // error.
  if (!fs::exists(path, ec)) return !ec;
  std::optional<std::string> text = ReadFileBytes(path);
  if (!text) return false;
  std::optional<std::vector<JvFault>> faults = ParseJvFaults(*text);
  if (!faults) return false;
  faults_ = std::move(*faults);
  return true;
}

// Counts start at 1 with the first counted call and are never reset, not even by JVInit or
// EndCycle. A call that is rejected before reaching here is not counted.
std::optional<int> EmulatedJvLink::Injected(std::string_view operation) {
  auto it = calls_.find(operation);
  if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
  const int n = ++it->second;
  if (const JvFault* f = FindJvFault(faults_, operation, n)) return f->code;
  return std::nullopt;
}

int EmulatedJvLink::ServiceState() const {
  std::error_code ec;
  // A missing folder is reported ahead of invalid settings.
  if (!fs::is_directory(folder_, ec)) return jv::kServerNotFound;
  if (!settings_) return jv::kSettingsBroken;
  return jv::kOk;
}

void EmulatedJvLink::ApplySettings(const service::ServiceSettings& settings) {
  // A virtual clock with the same start and speed is kept running, so the service's time does not
  // restart when the file is read again unchanged.
  const bool same_clock = settings_ && settings_->clock_start == settings.clock_start &&
                          settings_->clock_speed == settings.clock_speed && virtual_clock_;
  settings_ = settings;
  // Without a clock start the service falls back to the host clock.
  if (!settings.clock_start) virtual_clock_.reset();
  else if (!same_clock)
    virtual_clock_ =
        std::make_unique<VirtualClock>(*settings.clock_start, settings.clock_speed, steady_);
}

int EmulatedJvLink::JVInit(std::string_view sid) {
  // A malformed faults file fails JVInit before the sid is even checked.
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVInit")) return *code;
  if (sid.empty()) return jv::kSidMissing;
  // At most 63 characters are accepted.
  if (sid.size() >= 64) return jv::kSidTooLong;
  if (sid[0] == ' ') return jv::kSidLeadingBlank;
  // Any open cycle is dropped. The downloaded files and the call counts survive a new start.
  EndCycle();
  initialised_ = true;
  // Invalid settings do not stop the start: every service operation reports them until
  // JVSetUIProperties finds the file valid.
  std::optional<service::ServiceSettings> settings = service::ReadServiceSettings(folder_);
  if (settings) ApplySettings(*settings);
  else settings_.reset();
  return jv::kOk;
}

int EmulatedJvLink::JVSetUIProperties() {
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVSetUIProperties")) return *code;
  std::optional<service::ServiceSettings> settings = service::ReadServiceSettings(folder_);
  if (!settings) return jv::kSettingsInvalid;  // the settings in force stay
  ApplySettings(*settings);
  return jv::kOk;
}

int EmulatedJvLink::JVOpen(std::string_view data_spec, std::string_view from_time, int option,
                           int& read_count, int& download_count,
                           std::string& last_file_timestamp) {
  // Zeroed first, so every failing return leaves the outputs at 0 and empty.
  read_count = 0;
  download_count = 0;
  last_file_timestamp.clear();
  if (!initialised_) return jv::kNotInitialised;
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVOpen")) return *code;
  if (cycle_ != Cycle::kNone) return jv::kAlreadyOpen;
  if (data_spec != "RACE") return jv::kBadDataSpec;
  std::optional<JapanTime> from =
      service::IsDigits(from_time, 14) ? service::ParseDigitTime(from_time) : std::nullopt;
  if (!from) return jv::kBadFromTime;
  if (option != 1 && option != 2) return jv::kBadOption;
  if (int state = ServiceState()) return state;

  std::vector<service::StoredFile> stored;
  if (int listed = service::ListStoredFiles(folder_, stored)) return listed;
  const std::int64_t from_seconds = ToUnixSeconds(*from);
  const JapanTime now = ServiceClock().Now();
  const std::int64_t now_seconds = ToUnixSeconds(now);
  const auto [week_first, week_last] = ThisWeek(now);

  std::vector<File> files;
  std::string last_stamp;
  for (const service::StoredFile& s : stored) {
    // Only stamps after the from-time and no later than now are taken. A file stamped exactly at
    // the from-time is not offered again.
    if (s.stamp_seconds <= from_seconds || s.stamp_seconds > now_seconds) continue;
    std::optional<std::vector<std::string>> records = service::ReadRecordLines(s.path);
    if (!records) return jv::kServerBadResponse;
    if (option == 2) {
      std::erase_if(*records, [&, week_first = week_first,
                               week_last = week_last](const std::string& r) {
        const std::string_view date = FieldAt(r, head::kDate, head::kDateLen);
        // A record whose date is not eight digits is dropped under option 2. A file left empty is
        // skipped and gets no download index.
        if (!service::IsDigits(date, 8)) return true;
        const int d = static_cast<int>(ReadInt(date));
        return d < week_first || d > week_last;
      });
      if (records->empty()) continue;
    }
    File file{s.name, std::move(*records), -1};
    // Only files not fetched in an earlier cycle are numbered. For three files whose middle one
    // was fetched before, the indices are 0, -1 and 1, and download_count is 2.
    if (!downloaded_.contains(s.name)) file.download_index = download_count++;
    files.push_back(std::move(file));
    last_stamp = s.stamp;
  }
  if (files.empty()) {
    download_count = 0;
    return jv::kNoNewerData;
  }
  // Cycle state is replaced only once the open succeeds.
  EndCycle();
  files_ = std::move(files);
  download_count_ = download_count;
  cycle_ = Cycle::kStored;
  // read_count is the number of files offered, counting those already downloaded.
  read_count = static_cast<int>(files_.size());
  last_file_timestamp = last_stamp;
  return jv::kOk;
}

int EmulatedJvLink::DownloadedFiles() const {
  const int calls_per_file = settings_ ? settings_->status_calls_per_file : 1;
  // Without settings each file takes one step. With two calls per file, five steps and three
  // files, the result is min(3, 5 / 2) = 2.
  return std::min(download_count_, download_steps_ / calls_per_file);
}

void EmulatedJvLink::AdvanceDownload() {
  ++download_steps_;
  const int done = DownloadedFiles();
  // Fetched names go into downloaded_, so later JVOpen cycles offer those files without a
  // download.
  for (const File& f : files_)
    if (f.download_index >= 0 && f.download_index < done) downloaded_.insert(f.name);
}

int EmulatedJvLink::JVStatus() {
  if (!initialised_) return jv::kNotInitialised;
  if (cycle_ == Cycle::kNone) return jv::kNotOpened;
  ++status_calls_;
  // JVStatus faults are matched by this cycle's status-call count, which EndCycle resets, and not
  // through Injected.
  if (const JvFault* f = FindJvFault(faults_, "JVStatus", status_calls_)) return f->code;
  // A real-time cycle has nothing to download: 0 is returned and no step is taken.
  if (cycle_ == Cycle::kRealtime) return 0;
  AdvanceDownload();
  return DownloadedFiles();
}

int EmulatedJvLink::JVRead(std::string& buffer, int& size, std::string& file_name) {
  buffer.clear();
  file_name.clear();
  if (!initialised_) return jv::kNotInitialised;
  if (cycle_ == Cycle::kNone) return jv::kNotOpened;
  // Matched with the count 0 on every read, before any cursor moves.
  if (const JvFault* f = FindJvFault(faults_, "JVRead", 0)) return f->code;
  if (file_ >= files_.size()) return jv::kReadEnd;
  const File& file = files_[file_];
  // A file still being downloaded blocks reading. Each waiting read counts as a download step, so
  // polling JVRead alone eventually unblocks it.
  if (file.download_index >= 0 && file.download_index >= DownloadedFiles()) {
    // Waiting for the download is time passing: it moves on as JVStatus would.
    AdvanceDownload();
    return jv::kReadDownloading;
  }
  // After a file's last record, one extra call moves the cursor. It returns the file switch code,
  // or the end code after the last file, with an empty buffer.
  if (record_ >= file.records.size()) {
    ++file_;
    record_ = 0;
    return file_ < files_.size() ? jv::kFileSwitch : jv::kReadEnd;
  }
  // n is the 1-based number of the record about to be given, counted across the whole cycle.
  const int n = records_given_ + 1;
  if (read_fault_fired_at_ != n) {
    const JvFault* f = FindJvFault(faults_, "JVRead", n);
    if (f && f->at == n) {
      // Remembering n lets the retry of the same read go on to deliver the record, so each such
      // fault fires only once per record.
      read_fault_fired_at_ = n;
      return f->code;
    }
  }
  const std::string& record = file.records[record_++];
  ++records_given_;
  // The record is consumed before being rejected, so the next read continues with the following
  // record.
  if (!service::IsWellFormedRecord(record)) return jv::kFileBodyBad;
  buffer = record;
  buffer += "\r\n";
  // size includes the trailing CR LF.
  size = static_cast<int>(buffer.size());
  file_name = file.name;
  return size;
}

int EmulatedJvLink::JVRTOpen(std::string_view data_spec, std::string_view key) {
  if (!initialised_) return jv::kNotInitialised;
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVRTOpen")) return *code;
  if (cycle_ != Cycle::kNone) return jv::kAlreadyOpen;
  if (data_spec == "0B30") {
    if (!service::IsDigits(key, 16)) return jv::kBadKey;
    if (int state = ServiceState()) return state;
    // The open's duration passes before the data is chosen, even when the result is no data.
    SpendOpenTime();
    return OpenOdds(key);
  }
  if (data_spec == "0B41" || data_spec == "0B42") {
    if (!service::IsDigits(key, 16)) return jv::kBadKey;
    if (int state = ServiceState()) return state;
    SpendOpenTime();
    return OpenOddsSeries(data_spec, key);
  }
  if (data_spec == "0B12") {
    // The results key is a date: eight digits that must also parse as a time.
    if (!service::IsDigits(key, 8) || !service::ParseDigitTime(key)) return jv::kBadKey;
    if (int state = ServiceState()) return state;
    SpendOpenTime();
    return OpenResults(key);
  }
  return jv::kBadDataSpec;
}

int EmulatedJvLink::OpenOdds(std::string_view key) {
  std::vector<service::RaceSchedule> schedule;
  if (int read = service::ReadSchedule(folder_, schedule)) return read;
  auto race = std::find_if(schedule.begin(), schedule.end(),
                           [&](const service::RaceSchedule& r) { return r.key == key; });
  const std::int64_t now = NowSeconds();
  // A race missing from the schedule, or one whose sales have not started, has no odds yet.
  if (race == schedule.end() || now < race->sales_start) return jv::kNoData;
  std::vector<AnnouncedRecord> odds;
  if (int read = ReadRaceOdds(folder_, key, odds)) return read;

  // Per kind O1..O5: the newest record announced at or before now (the later line on a tie).
  std::array<const std::string*, 6> newest{};
  std::array<std::int64_t, 6> newest_at{};
  for (const AnnouncedRecord& a : odds) {
    const int k = a.record[1] - '0';
    // `>=` lets the later line win when two records share an announcement time.
    if (a.at <= now && (!newest[k] || a.at >= newest_at[k])) {
      newest[k] = &a.record;
      newest_at[k] = a.at;
    }
  }
  // Sales run until post time; then the odds are final ("3") until the results make them
  // confirmed ("4"). A race called off ("9") stays so.
  const char category = now < race->post                                     ? '1'
                        : (!race->results_out || now < *race->results_out) ? '3'
                                                                             : '4';
  // The file has download index -1, so reading starts without a download wait.
  File file{"0B30" + std::string(key), {}, -1};
  for (int k = 1; k <= 5; ++k) {
    if (!newest[k]) continue;
    std::string record = *newest[k];
    // The 1-based field position becomes a string index.
    if (record[head::kDataCategory - 1] != '9') record[head::kDataCategory - 1] = category;
    file.records.push_back(std::move(record));
  }
  if (file.records.empty()) return jv::kNoData;
  EndCycle();
  files_.push_back(std::move(file));
  cycle_ = Cycle::kRealtime;
  return jv::kOk;
}

int EmulatedJvLink::OpenOddsSeries(std::string_view data_spec, std::string_view key) {
  // The service keeps a race's series for a year: a race dated before the same day a year ago
  // has none left.
  const JapanTime now = ServiceClock().Now();
  // The date a year ago as a yyyymmdd number: on 2025-03-10 it is 20240310, so a race keyed
  // 20240309 has no series left.
  const std::int64_t year_ago = (now.year - 1) * 10000 + now.month * 100 + now.day;
  if (ReadInt(key.substr(0, 8)) < year_ago) return jv::kNoData;
  std::vector<AnnouncedRecord> odds;
  if (int read = ReadRaceOdds(folder_, key, odds)) return read;

  // Every record of the kind announced at or before now, in order of announcement (file order
  // among records announced at the same minute), as stored.
  const char kind = data_spec == "0B41" ? '1' : '2';
  const std::int64_t now_seconds = ToUnixSeconds(now);
  std::erase_if(odds, [&](const AnnouncedRecord& a) {
    return a.record[1] != kind || a.at > now_seconds;
  });
  if (odds.empty()) return jv::kNoData;
  // The sort is stable, so records announced at the same time keep their file order.
  std::stable_sort(odds.begin(), odds.end(),
                   [](const AnnouncedRecord& a, const AnnouncedRecord& b) { return a.at < b.at; });
  File file{std::string(data_spec) + std::string(key), {}, -1};
  for (AnnouncedRecord& a : odds) file.records.push_back(std::move(a.record));
  EndCycle();
  files_.push_back(std::move(file));
  cycle_ = Cycle::kRealtime;
  return jv::kOk;
}

int EmulatedJvLink::OpenResults(std::string_view date) {
  std::vector<service::RaceSchedule> schedule;
  if (int read = service::ReadSchedule(folder_, schedule)) return read;
  const std::int64_t now = NowSeconds();
  const fs::path results_dir = folder_ / service::kRealtimeFolder / service::kResultsFolder;
  File file{"0B12" + std::string(date), {}, -1};
  for (const service::RaceSchedule& race : schedule) {
    // Only races of that date whose results time is set and already reached are taken. Their
    // records follow in schedule order.
    if (!race.key.starts_with(date) || !race.results_out || *race.results_out > now) continue;
    const std::string name = race.key + std::string(service::kRaceFileExtension);
    std::optional<fs::path> path = service::FindFileNamed(results_dir, name);
    if (!path) return jv::kServerBadResponse;  // the schedule says the results are out
    std::optional<std::vector<std::string>> lines = service::ReadRecordLines(*path);
    if (!lines) return jv::kServerBadResponse;
    for (std::string& line : *lines) {
      // A record of another kind or another race fails the whole open.
      if (!IsRecordOf(line, race.key, [](RecordKind k) {
            return k == RecordKind::RA || k == RecordKind::SE || k == RecordKind::HR;
          }))
        return jv::kServerBadResponse;
      file.records.push_back(std::move(line));
    }
  }
  if (file.records.empty()) return jv::kNoData;
  EndCycle();
  files_.push_back(std::move(file));
  cycle_ = Cycle::kRealtime;
  return jv::kOk;
}

// JVCancel ends the cycle without any checks or injected faults.
void EmulatedJvLink::JVCancel() { EndCycle(); }

int EmulatedJvLink::JVClose() {
  // The cycle ends before the fault check, so even an injected failure leaves it closed.
  EndCycle();
  if (std::optional<int> code = Injected("JVClose")) return *code;
  return jv::kOk;
}

// Per-cycle state only. Settings, faults, call counts and the downloaded-file set are kept.
void EmulatedJvLink::EndCycle() {
  cycle_ = Cycle::kNone;
  files_.clear();
  download_count_ = 0;
  download_steps_ = 0;
  status_calls_ = 0;
  file_ = 0;
  record_ = 0;
  records_given_ = 0;
  read_fault_fired_at_ = 0;
}

int EmulatedJvLink::JVMVCheck(std::string_view key) {
  if (!initialised_) return jv::kNotInitialised;
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVMVCheck")) return *code;
  if (cycle_ != Cycle::kNone) return jv::kAlreadyOpen;
  // Video keys are 12 digits.
  if (!service::IsDigits(key, 12)) return jv::kBadKey;
  if (int state = ServiceState()) return state;
  std::vector<std::string> keys;
  if (int read = service::ReadVideoKeys(folder_, keys)) return read;
  return std::find(keys.begin(), keys.end(), key) != keys.end() ? jv::kVideoExists : jv::kNoVideo;
}

int EmulatedJvLink::JVMVPlay(std::string_view key) {
  if (!initialised_) return jv::kNotInitialised;
  if (!ReloadFaults()) return jv::kInternalError;
  if (std::optional<int> code = Injected("JVMVPlay")) return *code;
  if (cycle_ != Cycle::kNone) return jv::kAlreadyOpen;
  if (!service::IsDigits(key, 12)) return jv::kBadKey;
  if (int state = ServiceState()) return state;
  std::vector<std::string> keys;
  if (int read = service::ReadVideoKeys(folder_, keys)) return read;
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return jv::kNoData;
  // The player is the log: one line per play, "yyyy/mm/dd hh:nn:ss key".
  const fs::path log = folder_ / service::kVideoFolder / service::kPlayLog;
  // A missing or unreadable log starts as empty, so the first play creates it.
  std::vector<std::string> lines = ReadLines(log).value_or(std::vector<std::string>{});
  lines.push_back(FormatDateTime(ServiceClock().Now()) + " " + std::string(key));
  // A failure to write the log is reported as an internal error.
  return WriteLines(log, lines) ? jv::kOk : jv::kInternalError;
}

}  // namespace torvane
