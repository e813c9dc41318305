// Generator of realistic meeting days: the day files of one JRA race day (race cards, entries,
// two odds snapshots of every bet type, results and payoffs) for tests, benchmarks and the demo.
//
// The files are laid out exactly as the day files are kept: fixed-width CP932 lines ending in
// CR LF, RA and HR sorted by text with positions 3-11 "000000000", one SE file of 216 lines per
// venue, and odds files with two lines (first and second snapshot) per RA line. The same options
// and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

struct DayGenOptions {
  uint64_t seed = 1;
  int year = 2026, month = 6, day = 7;
  int venues = 3;                         // 1..3 distinct JRA tracks (codes 01..10)
  std::vector<std::string> track_codes;   // optional: exactly `venues` distinct codes "01".."10"
  int races_per_venue = 12;               // 1..12
  int min_runners = 4, max_runners = 18;  // registered horses per race, 2..18; large fields
                                          // are drawn more often than small ones
  double scratch_rate = 0.02;        // chance a horse is scratched: "----" in both snapshots when
                                     // scratched before the first, "****" in the second otherwise
  double missing_first_rate = 0.0;   // race whose first-snapshot lines (2s) stay blank
  double missing_second_rate = 0.1;  // race whose second-snapshot lines (2s + 1) stay blank
  double finished_rate = 0.5;        // race with results in SE and an HR payoff record
  double tie_rate = 0.0;             // race with two horses on equal win odds and two quinella
                                     // combinations on equal odds (in every snapshot present)
  double dead_heat_rate = 0.0;       // finished race with a dead heat (two winners, two second or
                                // two third places: extra payoff entries, e.g. two trio payoffs)
  double huge_trio_rate = 0.0;   // race (of 10+ runners) with a few trio odds of 10000.0 or
                                 // more; otherwise trio odds stay at most 9999.9
  double early_card_rate = 0.0;  // race whose SE records carry data category "1" (early card)
  bool pad_ra_to_36 = false;     // RA file filled to 36 lines with lines of 1270 spaces
  bool pad_ra_first = false;     // with padding: the blank lines first (as after a later sorted
                                 // store) instead of appended after the races (as the download
                                 // leaves them)
};

struct GeneratedFile {
  std::string name_utf8;  // file name as on disk, e.g. "2026年06月07日東京.jvSEr"
  std::string bytes;      // CP932 content, CR LF line ends
};

// Empty when the options are usable; otherwise a description of the first problem (UTF-8).
std::string CheckDayGenOptions(const DayGenOptions& options);

// The files of one day. Options out of range are clamped to the nearest usable value.
std::vector<GeneratedFile> GenerateDay(const DayGenOptions& options);

// Writes the files into data_dir (created when missing), each atomically. On failure returns
// false and, when error is given, describes the failure there (UTF-8).
bool WriteDay(const std::vector<GeneratedFile>& files, const std::filesystem::path& data_dir,
              std::string* error = nullptr);

}  // namespace torvane
