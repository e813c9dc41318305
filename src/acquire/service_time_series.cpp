/*
 * Pulls the service's stored odds time series for races into the odds archive. StoredDaysBetween
 * picks the day entries in a date range. ImportDaySeries reads one day's RA file, collects its
 * distinct race keys and calls ImportRaceSeries for each, summing the counts and keeping one error
 * per failed race. ImportRaceSeries opens each series of kServiceSeries with the race key, reads
 * it into a single batch and closes it. It then commits that batch once through the OddsCapture.
 */
#include "acquire/service_time_series.h"

#include <algorithm>
#include <array>

#include "acquire/jv_result_text.h"
#include "acquire/odds_fetch.h"
#include "acquire/series_capture.h"
#include "analysis/day_list.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "shell/clock.h"

namespace torvane {
namespace {

// The series asked for per race, in this order; both read into one batch, so nothing of a race is
// committed until each series was either absent or read to the end.
constexpr std::array<std::string_view, 2> kServiceSeries{"0B41", "0B42"};

// "<track><race>R（<race key>）" (CP932).
std::string RaceName(std::string_view race_key) {
  return TrackAndRace(race_key) + "R" + std::string(CP932("（")) + std::string(race_key) + std::string(CP932("）"));
}

}  // namespace

RaceSeriesImport ImportRaceSeries(JvLink& link, std::string_view race_key, OddsCapture& capture) {
  RaceSeriesImport result;
  result.race_key = std::string(race_key);
  CaptureBatch batch;
  // Counts series answered with kNoData; the race is reported as having no series only when every
  // one of them is missing.
  int missing = 0;
  for (std::string_view series : kServiceSeries) {
    const int open = link.JVRTOpen(series, race_key);
    if (open == jv::kNoData) {
      ++missing;
      // JVClose follows every JVRTOpen, even one that found nothing, so the next series or race
      // opens on a closed link.
      link.JVClose();
      continue;
    }
    if (open != jv::kOk) {
      link.JVClose();
      result.error = RaceName(race_key) + ": " + std::string(series) + " " +
                     JvResultText("JVRTOpen", open);
      return result;
    }
    int read = jv::kReadEnd;
    // An exception from reading closes the link before it is rethrown, so no series is left open.
    try {
      read = ReadOddsCycle(link, batch);
    } catch (...) {
      link.JVClose();
      throw;
    }
    link.JVClose();
    if (read != jv::kReadEnd) {
      result.error =
          RaceName(race_key) + ": " + std::string(series) + " " + JvResultText("JVRead", read);
      return result;
    }
  }
  // Example: both series answer kNoData, missing becomes 2, the size of kServiceSeries, so the
  // race is an error and nothing is committed; one missing series alone still commits the other.
  if (missing == static_cast<int>(kServiceSeries.size())) {
    result.error = RaceName(race_key) +
                   std::string(CP932(": サービスに時系列ｵｯｽﾞがありません（提供期間の約1年を過ぎたか、"
                                     "まだ発表がありません）。"));
    return result;
  }
  // records counts what the service delivered even when the commit below fails, and the day totals
  // include it.
  result.records = static_cast<int>(batch.size());
  if (!capture.active()) {
    result.error = RaceName(race_key) + std::string(CP932(": ｵｯｽﾞ履歴に書き込めません。"));
    return result;
  }
  // added and duplicates are read from the capture's last commit, so they must be taken here
  // before the next race commits.
  const std::string failure = capture.Commit(batch, ArchiveSource::ServiceTimeSeries);
  if (capture.failure_reported()) {
    // The capture reports its failure once; every race it could not keep is an error here.
    result.error = RaceName(race_key) + ": " +
                   (failure.empty() ? std::string(CP932("ｵｯｽﾞ履歴に書き込めませんでした。"))
                                    : failure);
    return result;
  }
  result.added = capture.last_added();
  result.duplicates = capture.last_duplicates();
  return result;
}

std::vector<std::string> StoredDaysBetween(const std::filesystem::path& data_dir, int from,
                                           int to) {
  std::vector<std::string> days;
  for (const std::string& entry : ListDays(data_dir)) {
    // Dates compare as yyyymmdd integers, e.g. 20240601 to 20240630, with both ends included.
    const int date = DateOfDayEntry(entry);
    if (date >= from && date <= to) days.push_back(entry);
  }
  // Sorting the entries as strings gives the oldest-first order.
  std::sort(days.begin(), days.end());
  return days;
}

DaySeriesImport ImportDaySeries(JvLink& link, const std::filesystem::path& data_dir,
                                std::string_view day_entry, OddsCapture& capture,
                                const std::function<void(std::string_view race_key)>& before_race) {
  DaySeriesImport day;
  day.day_entry = std::string(day_entry);
  const std::optional<DayFilePaths> files = DayFiles(data_dir, day_entry);
  const std::optional<std::vector<std::string>> lines =
      files ? ReadLines(files->RA()) : std::nullopt;
  // A day whose files cannot be found or whose RA file cannot be read gives one error and no
  // races.
  if (!lines) {
    day.errors.push_back(std::string(day_entry) +
                         std::string(CP932(": 出馬表（RA）ﾌｧｲﾙを読み込めません。")));
    return day;
  }
  std::vector<std::string> keys;
  for (const std::string& line : *lines) {
    const std::string_view key = FieldAt(line, head::kRaceKey, head::kRaceKeyLen);
    // Lines whose race-key field is short or not all digits are skipped; each key is kept once, in
    // order of first appearance, so a race is asked for only once.
    if (key.size() != static_cast<size_t>(head::kRaceKeyLen) || !AllDigits(key)) continue;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.emplace_back(key);
  }
  for (const std::string& key : keys) {
    if (before_race) before_race(key);
    const RaceSeriesImport race = ImportRaceSeries(link, key, capture);
    ++day.races;
    day.records += race.records;
    day.added += race.added;
    day.duplicates += race.duplicates;
    // A race error is collected and the loop goes on; imported counts only races without one.
    if (race.error.empty())
      ++day.imported;
    else
      day.errors.push_back(race.error);
  }
  return day;
}

}  // namespace torvane
