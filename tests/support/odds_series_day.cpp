/*
 * Turns a simulated meeting day into odds fetches and archive inputs. SimulatedDayFetches
 * generates the day's service, keeps the files under realtime/odds/, splits each file into CR LF
 * lines and takes each run of five lines as one fetch. InputsOf and RecordBytes then read those
 * fetches.
 */
#include "support/odds_series_day.h"

#include <stdexcept>
#include <string_view>

#include "service_generator.h"

namespace torvane::test {

std::vector<OddsFetch> SimulatedDayFetches(std::chrono::sys_days date, std::uint64_t seed,
                                           bool realistic) {
  const std::vector<sim::MeetingDay> days = sim::MeetingDays(date, date, seed);
  // A date the simulator does not hold a meeting on throws instead of returning no fetches.
  if (days.empty()) throw std::runtime_error("not a meeting day of the simulator");
  const sim::DayService service = sim::GenerateMeetingDay(
      days.front(), seed, realistic ? sim::Cadence::kRealistic : sim::Cadence::kSparse);
  constexpr std::string_view kOddsFolder = "realtime/odds/";
  std::vector<OddsFetch> fetches;
  for (const sim::ServiceFile& file : service.files) {
    if (file.path.rfind(kOddsFolder, 0) != 0) continue;
    // The race key is the 16 characters that follow the folder name in the path.
    const std::string key = file.path.substr(kOddsFolder.size(), 16);
    std::vector<std::string> lines;
    for (size_t at = 0; at < file.bytes.size();) {
      size_t end = file.bytes.find("\r\n", at);
      if (end == std::string::npos) end = file.bytes.size();
      // Empty lines, from a trailing or doubled CR LF, are skipped so they cannot shift the
      // five-line groups.
      if (end > at) lines.push_back(file.bytes.substr(at, end - at));
      at = end + 2;
    }
    // A final group of fewer than five lines is dropped.
    for (size_t i = 0; i + 5 <= lines.size(); i += 5) {
      OddsFetch fetch{key, {}};
      for (size_t k = 0; k < 5; ++k) fetch.records[k] = lines[i + k];
      fetches.push_back(std::move(fetch));
    }
  }
  return fetches;
}

std::vector<ArchiveInput> InputsOf(std::span<const OddsFetch> fetches, ArchiveSource source) {
  std::vector<ArchiveInput> inputs;
  for (const OddsFetch& fetch : fetches)
    for (int k = 1; k <= 5; ++k)
      inputs.push_back({fetch.race_key, k, fetch.records[static_cast<size_t>(k - 1)], source, 0});
  return inputs;
}

std::int64_t RecordBytes(std::span<const OddsFetch> fetches) {
  std::int64_t bytes = 0;
  for (const OddsFetch& fetch : fetches)
    for (const std::string& record : fetch.records)
      bytes += static_cast<std::int64_t>(record.size());
  return bytes;
}

}  // namespace torvane::test
