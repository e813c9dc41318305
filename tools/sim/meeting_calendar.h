// The meeting calendar of the simulated service: which days between two dates are JRA meeting
// days (Saturdays and Sundays), the venues of each weekend with their meeting and day numbers,
// and the minute arithmetic of Japan times that the publication times are built from.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace torvane::sim {

// A Japan time to the minute, as minutes from 1970-01-01 00:00.
using Minutes = std::int64_t;

Minutes MinutesAt(std::chrono::sys_days date, int hour, int minute);
std::chrono::sys_days DateOf(Minutes at);
// "yyyymmddhhnnss" (seconds 00), "yyyymmddhhnn", "yyyymmdd", "MMDDhhmm", "hhnn".
std::string StampText(Minutes at);
std::string ScheduleTimeText(Minutes at);
std::string DateText(std::chrono::sys_days date);
std::string AnnouncementText(Minutes at);
std::string ClockText(Minutes at);

struct Venue {
  std::string track_code;  // "01".."10"
  int meeting = 1;
  int day_number = 1;  // the day's number within the meeting
};

struct MeetingDay {
  std::chrono::sys_days date;
  bool sunday = false;
  std::vector<Venue> venues;  // in track-code order
};

// The meeting days from `from` to `to` (inclusive). Saturday and Sunday of one weekend share
// two or three venues and their meeting; Sunday is the next day of the meeting.
std::vector<MeetingDay> MeetingDays(std::chrono::sys_days from, std::chrono::sys_days to,
                                    uint64_t seed);

}  // namespace torvane::sim
