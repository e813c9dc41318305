/*
 * Converts between Unix seconds and Japan Standard Time calendar fields using a fixed +9 hour
 * offset and integer day arithmetic. SystemClock reads the system clock through the same
 * conversion. Formatting and parsing functions build and check the date, time and day-entry texts
 * from these fields. The parser checks that a date is real by converting it to seconds and back.
 */
#include "shell/clock.h"

#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Japan has a fixed +9 hours and no summer time, so one constant covers every date.
constexpr std::int64_t kJapanOffsetSeconds = 9 * 3600;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that the leap day comes last; January and February belong to the
  // previous year. Example: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4
  // * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Floor division for negative years, so each 400-year era begins on a March 1st.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse: year, month and day of a day count since 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  // 719468 moves the count so that day 0 is 0000-03-01, the start of an era.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February are in the year after the March-based year, hence the + 1 for month <= 2.
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Rounds toward minus infinity: -7600 / 86400 gives 0 in C++, but this gives -1.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool Digits(std::string_view text, size_t from, size_t count) {
  // A range beyond the text counts as no digits, so later reads cannot run past the end.
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Assumes Digits has already checked the same range.
int Number(std::string_view text, size_t from, size_t count) {
  int n = 0;
  for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

}  // namespace

Clock::~Clock() = default;

JapanTime SystemClock::Now() const { return JapanTimeAt(std::chrono::system_clock::now()); }

JapanTime JapanTimeFromUnixSeconds(std::int64_t unix_seconds) {
  // Example: unix 0 gives local 32400, so day 0 and 09:00:00 on 1970-01-01; unix -40000 gives
  // local -7600, day -1, rest 78800, so 21:53:20 on 1969-12-31.
  const std::int64_t local = unix_seconds + kJapanOffsetSeconds;
  const std::int64_t days = FloorDiv(local, kSecondsPerDay);
  const std::int64_t rest = local - days * kSecondsPerDay;
  JapanTime t{};
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

std::int64_t ToUnixSeconds(const JapanTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month),
                                          static_cast<unsigned>(t.day));
  // Exact inverse of JapanTimeFromUnixSeconds for real dates; other fields are not checked here.
  return days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second - kJapanOffsetSeconds;
}

JapanTime JapanTimeAt(std::chrono::system_clock::time_point moment) {
  // floor, not a cast, so a moment half a second before 1970 becomes -1 and not 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch());
  return JapanTimeFromUnixSeconds(static_cast<std::int64_t>(seconds.count()));
}

std::string FormatDateTime(const JapanTime& t) {
  return Format("%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
}

std::string FormatTimeOfDay(const JapanTime& t) {
  return Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

int DateOfDayEntry(std::string_view entry) {
  // The digits at bytes 0-3, 6-7 and 10-11.
  if (entry.size() < 14) return 0;
  // Bytes 4-5, 8-9 and 12-13 hold the double-byte 年, 月 and 日, which are skipped. Example:
  // "2024年05月06日" gives 20240506.
  const std::string_view y = entry.substr(0, 4), m = entry.substr(6, 2), d = entry.substr(10, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return 0;
  return static_cast<int>(ReadInt(y) * 10000 + ReadInt(m) * 100 + ReadInt(d));
}

std::string FormatDayEntry(const JapanTime& t) {
  std::string out = Format("%04d", t.year);
  // Each of 年, 月 and 日 is two bytes in CP932, which puts the digits at the offsets DateOfDayEntry
  // reads.
  out += CP932("年");
  out += Format("%02d", t.month);
  out += CP932("月");
  out += Format("%02d", t.day);
  out += CP932("日");
  return out;
}

std::string FormatHhnn(const JapanTime& t) { return Format("%02d%02d", t.hour, t.minute); }

JapanTime AddDays(const JapanTime& t, int n) {
  JapanTime out = t;
  const std::int64_t days =
      DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) + n;
  CivilFromDays(days, out.year, out.month, out.day);
  return out;
}

std::optional<JapanTime> ParseDateTimeText(std::string_view text, char date_separator,
                                       bool seconds_optional) {
  // Only 19 bytes (with seconds) or, when allowed, 16 bytes are accepted; this length check also
  // makes the index reads below safe.
  const bool with_seconds = text.size() == 19;
  if (!(with_seconds || (seconds_optional && text.size() == 16))) return std::nullopt;
  if (text[4] != date_separator || text[7] != date_separator || text[10] != ' ' ||
      text[13] != ':' || (with_seconds && text[16] != ':'))
    return std::nullopt;
  if (!Digits(text, 0, 4) || !Digits(text, 5, 2) || !Digits(text, 8, 2) || !Digits(text, 11, 2) ||
      !Digits(text, 14, 2) || (with_seconds && !Digits(text, 17, 2)))
    return std::nullopt;
  const JapanTime t{Number(text, 0, 4),  Number(text, 5, 2),
                    Number(text, 8, 2),  Number(text, 11, 2),
                    Number(text, 14, 2), with_seconds ? Number(text, 17, 2) : 0};
  // The day is only checked against 1 here; a day past the end of its month is caught by the round
  // trip: 2023/02/30 becomes 2023/03/02 and no longer matches.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  // 30 February and the like do not survive the round trip.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(t)) != t) return std::nullopt;
  return t;
}


}  // namespace torvane
