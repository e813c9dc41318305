/*
 * Tests the conversions between Unix seconds and JapanTime, a calendar date and time that is nine
 * hours ahead of UTC in every case here. It also tests the clocks, the day arithmetic and the text
 * formats built on JapanTime. ScopedTimeZone changes the process time zone for the length of one
 * test, which shows that SystemClock reports Japan time whatever zone the machine is in. Known
 * moments pin exact values, and a sweep over two centuries checks that the two conversions undo
 * each other.
 */
#include "shell/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "racing/cp932.h"
#include "support/environment.h"

namespace torvane {
namespace {

// Sets TZ for the lifetime of the object and restores it afterwards (on Windows the C library
// reads TZ too).
class ScopedTimeZone {
 public:
  // Any previous TZ is saved before it is overwritten. Reset then calls tzset, because the C
  // library keeps using the zone it last read until tzset runs.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    test::SetEnvironment("TZ", tz);
    Reset();
  }
  // Puts back the saved TZ, or removes it if there was none. It then resets again so later tests
  // see the machine's own zone.
  ~ScopedTimeZone() {
    if (old_) test::SetEnvironment("TZ", *old_);
    else test::UnsetEnvironment("TZ");
    Reset();
  }

 private:
  static void Reset() {
#ifdef _WIN32
    ::_tzset();
#else
    ::tzset();
#endif
  }
  // This is empty when TZ was unset at construction, which tells the destructor to unset TZ rather
  // than restore it.
  std::optional<std::string> old_;
};

// Each case is checked in both directions. Second 0 is 1970-01-01 00:00 UTC, which is 09:00 in
// Japan. The value -9*3600-1 is one second before Japanese midnight, so it lands on 1969-12-31
// 23:59:59. This shows that negative seconds round down to the earlier day.
TEST(ClockTest, JapanTimeOfKnownMoments) {
  struct Case {
    std::int64_t unix_seconds;
    JapanTime japan;
  };
  const Case cases[] = {
      {0, {1970, 1, 1, 9, 0, 0}},
      {-1, {1970, 1, 1, 8, 59, 59}},
      {-9 * 3600 - 1, {1969, 12, 31, 23, 59, 59}},
      {951782400 - 9 * 3600, {2000, 2, 29, 0, 0, 0}},  // 2000-02-28 15:00 UTC
      {1700000000, {2023, 11, 15, 7, 13, 20}},         // 2023-11-14 22:13:20 UTC
      {4102412399, {2099, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix_seconds);
    EXPECT_EQ(JapanTimeFromUnixSeconds(c.unix_seconds), c.japan);
    EXPECT_EQ(ToUnixSeconds(c.japan), c.unix_seconds);
  }
}

// The step of 25997 seconds is not a divisor of a day. The times of day sampled therefore keep
// shifting, and samples fall on every month end.
TEST(ClockTest, ConversionRoundTripsAcrossYears) {
  // Every 7 hours 13 minutes 17 seconds from 1899 to 2101: covers every month end and leap rule.
  for (std::int64_t s = -2240524800; s < 4133980800; s += 25997) {
    JapanTime t = JapanTimeFromUnixSeconds(s);
    // ASSERT stops at the first mismatch, and FormatDateTime shows the moment that failed.
    ASSERT_EQ(ToUnixSeconds(t), s) << FormatDateTime(t);
  }
}

// IST-5:30 means five and a half hours ahead of UTC, and the NZ and EST strings add summer-time
// rules. The reading of Now() is bracketed by before and after. Both are whole seconds, so the
// converted value may equal either bound.
TEST(ClockTest, SystemClockIsJapanTimeWhateverTheMachineZone) {
  // POSIX zone strings need no zone database: offsets far from +9, with and without summer time.
  for (const char* tz :
       {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3", "JST-9"}) {
    SCOPED_TRACE(tz);
    ScopedTimeZone zone(tz);
    time_t before = ::time(nullptr);
    JapanTime now = SystemClock().Now();
    time_t after = ::time(nullptr);
    std::int64_t seconds = ToUnixSeconds(now);
    EXPECT_GE(seconds, static_cast<std::int64_t>(before));
    EXPECT_LE(seconds, static_cast<std::int64_t>(after));
  }
}

TEST(ClockTest, FixedClockStandsStillUntilSet) {
  FixedClock clock({2024, 6, 1, 9, 40, 0});
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 9, 40, 0}));
  clock.Set({2024, 6, 2, 0, 0, 1});
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 2, 0, 0, 1}));
}

// 1900 is divisible by 100 but not by 400, so it is not a leap year, while 2000 is. The day before
// 1 March therefore differs between them. The time of day is carried over unchanged, and 0 days
// returns the same moment.
TEST(ClockTest, AddDaysFollowsTheCalendar) {
  struct Case {
    JapanTime from;
    int days;
    JapanTime expected;
  };
  const Case cases[] = {
      {{2024, 3, 1, 10, 0, 0}, -1, {2024, 2, 29, 10, 0, 0}},
      {{2023, 3, 1, 10, 0, 0}, -1, {2023, 2, 28, 10, 0, 0}},
      {{2000, 3, 1, 0, 0, 0}, -1, {2000, 2, 29, 0, 0, 0}},
      {{1900, 3, 1, 0, 0, 0}, -1, {1900, 2, 28, 0, 0, 0}},
      {{2024, 12, 31, 23, 59, 59}, 1, {2025, 1, 1, 23, 59, 59}},
      {{2024, 1, 5, 9, 40, 7}, -8, {2023, 12, 28, 9, 40, 7}},
      {{2024, 2, 20, 9, 40, 7}, 10, {2024, 3, 1, 9, 40, 7}},
      {{2024, 5, 6, 1, 2, 3}, 0, {2024, 5, 6, 1, 2, 3}},
      {{2024, 1, 1, 0, 0, 0}, 366, {2025, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime(c.from) + " + " + std::to_string(c.days));
    EXPECT_EQ(AddDays(c.from, c.days), c.expected);
  }
}

// FormatHhnn gives four digits of hour and minute without seconds, zero-padded, so 09:03 becomes
// 0903.
TEST(ClockTest, Formats) {
  const JapanTime t{2024, 1, 5, 9, 3, 7};
  EXPECT_EQ(FormatDateTime(t), "2024/01/05 09:03:07");
  EXPECT_EQ(FormatTimeOfDay(t), "09:03:07");
  EXPECT_EQ(FormatDayEntry(t), CP932("2024年01月05日"));
  EXPECT_EQ(FormatHhnn(t), "0903");
  EXPECT_EQ(FormatHhnn({2024, 12, 31, 23, 59, 0}), "2359");
  // A day entry read back, with or without a venue after it; anything else is no day.
  EXPECT_EQ(DateOfDayEntry(FormatDayEntry(t)), 20240105);
  // Text after the date, here a venue name, is ignored, and the date is read as the integer
  // yyyymmdd.
  EXPECT_EQ(DateOfDayEntry(FormatDayEntry(t) + std::string(CP932("東京"))), 20240105);
  // The failing inputs are an empty text, a cut-off date, the slash format and full-width digits.
  // Each is converted to CP932 with the lossy conversion first, and each gives 0.
  for (const char* bad : {"", "2024年01月0", "2024/01/05 ...", "２０２４年01月05日"})
    EXPECT_EQ(DateOfDayEntry(Utf8ToCp932Lossy(bad)), 0) << bad;
}

}  // namespace
}  // namespace torvane
