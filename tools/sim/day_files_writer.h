// Simulated meeting days written straight into a data folder, as the day files the program keeps
// after each race day: the final cards as the stored-data download of the evening before leaves
// them, both odds snapshots of every race as the automatic acquisition stores them (the first at
// the first time of the settings, the second the settings' minutes before post, each the newest
// announcement of the simulated service at that minute), and the results and payoffs as the
// results download leaves them.
//
// The records are those the simulated service (service_generator.h) would deliver for the same
// dates and seed, and they go into the files through the acquisition's own record store
// (DayFileStore), in the order the race day delivers them; no service folder, emulator or clock is
// involved, and of each race's announcements only the two that the snapshots take are made. Days
// are written in parallel; the bytes do not depend on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/transfer.h"
#include "meeting_calendar.h"

namespace torvane::sim {

struct DayFilesOptions {
  std::chrono::sys_days from;
  std::chrono::sys_days to;
  uint64_t seed = 1;
  AcquisitionTimes times;  // the settings' first time (09:00-10:59) and minutes before post (1-60)
  bool overwrite = false;  // replace the files of a meeting day already in the data folder
};

// Empty when the options are usable: dates 1986-2099, from not after to, the times within what
// the time settings window allows. Otherwise the first problem (Japanese, UTF-8).
std::string CheckDayFilesOptions(const DayFilesOptions& options);

// What a run wrote.
struct DayFilesOutcome {
  int days = 0;
  int races = 0;
  std::uintmax_t bytes = 0;
  // The meeting days (day entries, UTF-8) of which the data folder already held a day file:
  // without overwrite the run refused them and wrote nothing, with it they were written anew.
  std::vector<std::string> existing;
};

// The day files of one meeting day into data_dir. Files of the day already there are taken as
// they are (the record store loads them), so callers start from a day without files. On failure
// returns false with the first file that could not be written in `error` (UTF-8).
bool WriteMeetingDayFiles(const MeetingDay& day, uint64_t seed, const AcquisitionTimes& times,
                          const std::filesystem::path& data_dir, DayFilesOutcome& outcome,
                          std::string* error = nullptr);

// The day files of every meeting day of the options into data_dir (created when missing). A
// meeting day with any day file in the folder is refused (outcome.existing, false, nothing
// written), unless options.overwrite, which removes that day's files first. False with `error`
// (UTF-8) on unusable options or a file that could not be removed or written.
bool WriteDayFiles(const DayFilesOptions& options, const std::filesystem::path& data_dir,
                   DayFilesOutcome& outcome, std::string* error = nullptr);

}  // namespace torvane::sim
