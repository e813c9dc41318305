// Simulated JRA-VAN service: a service folder (docs/service-folder.md) of every meeting day
// between two dates, for the emulated JV-Link to play.
//
// Per meeting day: the early card (data category 1) on the Thursday before at 17:00, the final
// card (category 2) the day before at 17:00 and the results (RA/SE category 7, HR category 2)
// the day after at 09:00, as stored "RACE" files; per race the odds of every bet type announced
// from sales start to post, the final results out about ten minutes after post, a line of the
// schedule and, for some races, a video; and the companion viewer's odds time series of every
// race and kind (companion/yyyymmdd/vvkkddrr.jvO1 ... .jvO5, every announcement in order). The
// odds are announced at the sparse cadence (the default) or the realistic one (race_market.h).
// The same dates, seed and cadence always give the same bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "day_generator.h"
#include "meeting_calendar.h"
#include "race_card.h"
#include "race_market.h"

namespace torvane::sim {

struct SimOptions {
  std::chrono::sys_days from;
  std::chrono::sys_days to;
  uint64_t seed = 1;
  bool stored_only = false;  // only stored/ (the "RACE" files): benchmarks of the import
  Cadence cadence = Cadence::kSparse;  // how often the odds are announced
};

// Empty when the options are usable (dates 1986-2099, from not after to, at most 366 days);
// otherwise the first problem (UTF-8).
std::string CheckSimOptions(const SimOptions& options);

// daygen's plan of a meeting day: its venues' races, horses and scenario (every race run, about
// 2 % of horses scratched, 3 % of races with a dead heat).
daygen::Day PlanMeetingDay(const MeetingDay& day, uint64_t seed);

// The 16-digit race key: date, track, meeting, day, race number.
std::string RaceKey(const MeetingDay& day, const daygen::Race& race);

// The race's market as the service announces it, at the cadence; see SimulateRace for
// `in_force_at`.
RaceMarket SimulateMeetingRace(const MeetingDay& day, const daygen::Day& plan,
                               const daygen::Race& race, Cadence cadence = Cadence::kSparse,
                               std::span<const Minutes> in_force_at = {});

// The race's card records of the data category (1 early, 2 final) created on a date
// (yyyymmdd): its RA, then the SE of every registered horse.
std::vector<std::string> CardRecords(const daygen::Day& plan, const daygen::Race& race,
                                     char category, const std::string& created);

// The race's results as the real-time results deliver them on race day: the final RA and SE
// (category 7) and the HR (category 1), created on the race's date.
std::vector<std::string> RealtimeResultRecords(const RaceMarket& market, const std::string& date);

struct ServiceFile {
  std::string path;   // relative to the service folder, '/'-separated, ASCII
  std::string bytes;  // CP932, CR LF line ends
};

// The files of one meeting day (stored files, odds and results of its races) and its lines of
// realtime/schedule.txt and video/races.txt.
struct DayService {
  std::vector<ServiceFile> files;
  std::vector<std::string> schedule_lines;
  std::vector<std::string> video_keys;
};
DayService GenerateMeetingDay(const MeetingDay& day, uint64_t seed,
                              Cadence cadence = Cadence::kSparse);

// Writes the service of every meeting day of the options into `folder` (created when missing),
// each file atomically, then the schedule and the video list of all of them. Files of other
// days already in the folder are left alone. On failure returns false and describes it in
// `error` (UTF-8). `files_written`, when given, receives the number of files written.
bool GenerateService(const SimOptions& options, const std::filesystem::path& folder,
                     std::string* error = nullptr, int* files_written = nullptr);

}  // namespace torvane::sim
