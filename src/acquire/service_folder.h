// The folder of the emulated JV-Link service: the names of its parts and readers of its files.
//
// The layout is described in docs/service-folder.md. Every reader here fails softly: a missing
// part reads as empty where that is meaningful, and anything malformed is reported as a JV-Link
// result code, never thrown. Names and keys that come from the program are only ever compared
// with the names found by listing a folder; they never become part of a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "racing/records.h"
#include "shell/clock.h"

namespace torvane::service {

inline constexpr std::string_view kSettingsFile = "service.ini";
inline constexpr std::string_view kFaultsFile = "faults.txt";
inline constexpr std::string_view kStoredFolder = "stored";      // data spec "RACE"
inline constexpr std::string_view kStoredExtension = ".jvd";
inline constexpr std::string_view kRealtimeFolder = "realtime";  // "0B30", "0B41", "0B42", "0B12"
inline constexpr std::string_view kScheduleFile = "schedule.txt";
inline constexpr std::string_view kOddsFolder = "odds";
inline constexpr std::string_view kResultsFolder = "results";
inline constexpr std::string_view kRaceFileExtension = ".txt";
inline constexpr std::string_view kVideoFolder = "video";
inline constexpr std::string_view kVideoList = "races.txt";
inline constexpr std::string_view kPlayLog = "play-log.txt";

// True when text is exactly `length` ASCII digits.
bool IsDigits(std::string_view text, size_t length);

// The Japan time written as yyyymmdd (8 digits, midnight), yyyymmddhhnn (12) or yyyymmddhhnnss
// (14), when the digits form a real date and time.
std::optional<JapanTime> ParseDigitTime(std::string_view digits);

// The emulator's own settings (the settings file, section and key names in the layout document).
struct ServiceSettings {
  std::optional<JapanTime> clock_start;  // none: the host clock
  double clock_speed = 1.0;              // virtual seconds per real second
  int status_calls_per_file = 1;         // JVStatus calls (or waiting reads) per downloaded file
  int seconds_per_open = 0;              // service seconds every real-time open takes (0-600)

  friend bool operator==(const ServiceSettings&, const ServiceSettings&) = default;
};
// A missing file gives the defaults; nullopt when a value is present but invalid.
std::optional<ServiceSettings> ReadServiceSettings(const std::filesystem::path& folder);

// One file of stored data.
struct StoredFile {
  std::string name;       // as listed, e.g. "20240601093000_RA.jvd"
  std::string stamp;      // its time stamp, yyyymmddhhnnss
  std::int64_t stamp_seconds = 0;
  std::filesystem::path path;
};
// The stored-data files in delivery order (time stamp, then name). A missing stored folder holds
// no files. Returns 0, or jv::kServerBadResponse when a ".jvd" name is not of the form or the
// folder cannot be listed.
int ListStoredFiles(const std::filesystem::path& folder, std::vector<StoredFile>& files);

// When one race's odds are sold and its results come out (seconds since 1970).
struct RaceSchedule {
  std::string key;  // 16 digits
  std::int64_t sales_start = 0;
  std::int64_t post = 0;
  std::optional<std::int64_t> results_out;  // none: results never come out (race called off)
};
// The race schedule in key order. A missing file is an empty schedule. Returns 0, or
// jv::kServerBadResponse on a malformed line or a key given twice.
int ReadSchedule(const std::filesystem::path& folder, std::vector<RaceSchedule>& races);

// The regular file of `folder` whose name is exactly `name`, found by listing the folder.
std::optional<std::filesystem::path> FindFileNamed(const std::filesystem::path& folder,
                                                   std::string_view name);

// The non-empty lines of a file (CR LF or LF); nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadRecordLines(const std::filesystem::path& path);

// The kind of a record the program uses, by its first two bytes.
std::optional<RecordKind> KindOf(std::string_view record);

// A record has a two-character kind code of capital letters and digits and at least the common
// head; a kind the program uses must also have exactly its stored width.
bool IsWellFormedRecord(std::string_view record);

// The 12-digit keys of the races that have a video. A missing list has none. Returns 0, or
// jv::kServerBadResponse on a line that is not a key.
int ReadVideoKeys(const std::filesystem::path& folder, std::vector<std::string>& keys);

// Meaningful lines of a small list file: trimmed, without blank lines and comments ("#" or ";"
// first).
std::vector<std::string> ListLines(std::string_view text);

}  // namespace torvane::service
