// Meeting days, weekend venues and the text forms of publication times.
#include "meeting_calendar.h"

#include <algorithm>

#include "racing/bytes.h"
#include "rng.h"

namespace torvane::sim {
namespace {

using namespace std::chrono;

constexpr uint64_t kWeekendStream = 0x57454B454E44ull;  // "WEKEND"

struct Parts {
  year_month_day date;
  int hour, minute;
};

Parts Split(Minutes at) {
  const Minutes day = (at >= 0 ? at : at - 1439) / 1440;
  const int rest = static_cast<int>(at - day * 1440);
  return {year_month_day{sys_days{days{day}}}, rest / 60, rest % 60};
}

int Y(const year_month_day& d) { return static_cast<int>(d.year()); }
unsigned M(const year_month_day& d) { return static_cast<unsigned>(d.month()); }
unsigned D(const year_month_day& d) { return static_cast<unsigned>(d.day()); }

// Venues of the weekend starting on `saturday`, drawn from the seed and that date alone so that
// a range starting on the Sunday sees the same venues as one that takes in the Saturday.
std::vector<Venue> WeekendVenues(sys_days saturday, uint64_t seed) {
  daygen::Rng rng(daygen::MixSeed(
      {seed, kWeekendStream, static_cast<uint64_t>(saturday.time_since_epoch().count())}));
  const int count = rng.Chance(0.6) ? 3 : 2;
  std::vector<int> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<Venue> venues;
  for (int i = 0; i < count; ++i) {
    std::swap(codes[static_cast<size_t>(i)], codes[static_cast<size_t>(rng.Int(i, 9))]);
    Venue venue;
    venue.track_code = Format("%02d", codes[static_cast<size_t>(i)]);
    venue.meeting = rng.Int(1, 5);
    venue.day_number = 2 * rng.Int(0, 3) + 1;  // Saturdays are the odd days of a meeting
    venues.push_back(venue);
  }
  std::sort(venues.begin(), venues.end(),
            [](const Venue& a, const Venue& b) { return a.track_code < b.track_code; });
  return venues;
}

}  // namespace

Minutes MinutesAt(sys_days date, int hour, int minute) {
  return static_cast<Minutes>(date.time_since_epoch().count()) * 1440 + hour * 60 + minute;
}

sys_days DateOf(Minutes at) { return sys_days{Split(at).date}; }

std::string StampText(Minutes at) {
  const Parts p = Split(at);
  return Format("%04d%02u%02u%02d%02d00", Y(p.date), M(p.date), D(p.date), p.hour, p.minute);
}

std::string ScheduleTimeText(Minutes at) { return StampText(at).substr(0, 12); }

std::string DateText(sys_days date) {
  const year_month_day d{date};
  return Format("%04d%02u%02u", Y(d), M(d), D(d));
}

std::string AnnouncementText(Minutes at) { return StampText(at).substr(4, 8); }

std::string ClockText(Minutes at) { return StampText(at).substr(8, 4); }

std::vector<MeetingDay> MeetingDays(sys_days from, sys_days to, uint64_t seed) {
  std::vector<MeetingDay> out;
  for (sys_days date = from; date <= to; date += days{1}) {
    const weekday wd{date};
    if (wd != Saturday && wd != Sunday) continue;
    MeetingDay day;
    day.date = date;
    day.sunday = wd == Sunday;
    day.venues = WeekendVenues(day.sunday ? date - days{1} : date, seed);
    if (day.sunday) {
      for (Venue& venue : day.venues) ++venue.day_number;
    }
    out.push_back(std::move(day));
  }
  return out;
}

}  // namespace torvane::sim
