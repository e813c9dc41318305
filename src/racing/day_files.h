// Names and paths of the day files kept in the data folder.
//
// A day's files share the day part "yyyy年mm月dd日" (CP932 in memory, UTF-8 on disk as the
// platform's file-name encoding). RA, HR and odds files are one per day; SE files one per venue,
// named with the venue's two-character track name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kExtRA = ".jvRA";
inline constexpr std::string_view kExtSE = ".jvSEr";
inline constexpr std::string_view kExtHR = ".jvHR";
inline constexpr std::string_view kExtOdds[6] = {"", ".jvO1", ".jvO2", ".jvO3", ".jvO4", ".jvO5"};

// Length in bytes of a day entry "yyyy年mm月dd日" in CP932.
inline constexpr size_t kDayEntryBytes = 14;

// "yyyy年mm月dd日" (CP932) from the first eight characters of a race key (yyyymmdd); nullopt when
// they are not all digits, so no file name is ever built from anything else.
std::optional<std::string> DayPartFromRaceKey(std::string_view race_key);

// True when a day entry can name files inside the data folder: not empty, no path separator, no
// NUL or control byte, not "." or "..", and convertible to a file name.
bool IsSafeDayEntry(std::string_view day_entry_cp932);

// CP932 file name to the native (UTF-8) name; nullopt when it cannot be converted.
std::optional<std::string> NativeFileName(std::string_view name_cp932);

// Paths of one day's files. The entry must be a safe day entry (checked by the callers).
struct DayFilePaths {
  std::filesystem::path data_dir;
  std::string day_entry;  // CP932

  std::filesystem::path RA() const;
  std::filesystem::path HR() const;
  std::filesystem::path Odds(int kind) const;  // 1..5
  // The SE file of a venue code: day entry + TrackName2(code) + ".jvSEr".
  std::filesystem::path SE(std::string_view track_code) const;
  // Any day file by CP932 file name.
  std::filesystem::path File(std::string_view name_cp932) const;
};

// The paths of a day entry; nullopt when the entry is not safe.
std::optional<DayFilePaths> DayFiles(const std::filesystem::path& data_dir,
                                     std::string_view day_entry_cp932);

}  // namespace torvane
