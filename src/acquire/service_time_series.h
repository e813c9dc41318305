// The service's own odds time series into the odds archive: for every race of the stored days in
// a date range (the race keys of their RA files), the series of win, place and bracket odds
// ("0B41") and of quinella odds ("0B42"), each JVRTOpen with the race key read to the end and
// closed, committed as one batch per race with source ServiceTimeSeries. Announcements the archive
// already holds are counted as duplicates, not stored again. The service keeps a race's series
// for about a year (docs/service-folder.md).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_link.h"
#include "acquire/odds_capture.h"

namespace torvane {

// What the import of one race did.
struct RaceSeriesImport {
  std::string race_key;
  int records = 0;     // odds records the service delivered
  int added = 0;       // announcements new to the archive
  int duplicates = 0;  // announcements the archive already held
  std::string error;   // CP932, naming the race; empty when the race was imported
};

// Both series of one race into the archive. A race the service has neither series of (too old,
// or nothing announced) is an error, as is a JV-Link error of either open or read, and a batch the
// archive could not write.
RaceSeriesImport ImportRaceSeries(JvLink& link, std::string_view race_key, OddsCapture& capture);

// What the import of one day did.
struct DaySeriesImport {
  std::string day_entry;  // CP932
  int races = 0;          // races asked for
  int imported = 0;       // races without an error
  int records = 0;
  int added = 0;
  int duplicates = 0;
  std::vector<std::string> errors;  // CP932, one per race or for the day's RA file
};

// The stored days (entries of the data folder's RA files, CP932) dated from `from` to `to`
// (yyyymmdd, both included), oldest first.
std::vector<std::string> StoredDaysBetween(const std::filesystem::path& data_dir, int from,
                                           int to);

// Every race of a stored day (its RA file's race keys, in file order). `before_race` is called
// before each race with its key (progress); may be empty.
DaySeriesImport ImportDaySeries(JvLink& link, const std::filesystem::path& data_dir,
                                std::string_view day_entry, OddsCapture& capture,
                                const std::function<void(std::string_view race_key)>& before_race = {});

}  // namespace torvane
