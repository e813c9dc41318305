// Japan time and the clock the program reads it from.
//
// Every date and time the system shows or stores is Japan Standard Time (UTC+9, no summer time),
// whatever time zone the machine is set to: race days, post times and acquisition times are
// Japanese. SystemClock computes it from the UTC system clock, never from the local zone.
// FixedClock stands still (tests); a clock with its own start time and speed can derive from
// Clock in the same way.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct JapanTime {
  int year;
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59

  friend bool operator==(const JapanTime&, const JapanTime&) = default;
};

class Clock {
 public:
  virtual ~Clock();
  virtual JapanTime Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  JapanTime Now() const override;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(JapanTime now) : now_(now) {}
  void Set(JapanTime now) { now_ = now; }
  JapanTime Now() const override { return now_; }

 private:
  JapanTime now_;
};

// Japan time of a moment given as seconds since 1970-01-01 00:00:00 UTC, and back.
JapanTime JapanTimeFromUnixSeconds(std::int64_t unix_seconds);
std::int64_t ToUnixSeconds(const JapanTime& t);

// Japan time of a system-clock moment (seconds truncated towards the past).
JapanTime JapanTimeAt(std::chrono::system_clock::time_point moment);

// "yyyy/mm/dd hh:nn:ss".
std::string FormatDateTime(const JapanTime& t);
// "hh:nn:ss".
std::string FormatTimeOfDay(const JapanTime& t);
// "yyyy<sep>mm<sep>dd hh:nn:ss" (or without ":ss" when seconds_optional) as a real date and time;
// nullopt for anything else (30 February included).
std::optional<JapanTime> ParseDateTimeText(std::string_view text, char date_separator,
                                           bool seconds_optional);

// "yyyy年mm月dd日" in CP932 (the form of a day-list entry).
std::string FormatDayEntry(const JapanTime& t);
// yyyymmdd of a day entry (its first 14 bytes "yyyy年mm月dd日", CP932); 0 when it is not one.
int DateOfDayEntry(std::string_view entry);
// "hhnn".
std::string FormatHhnn(const JapanTime& t);

// The same time of day n calendar days later (n < 0: earlier). The date must be a real one.
JapanTime AddDays(const JapanTime& t, int n);

}  // namespace torvane
