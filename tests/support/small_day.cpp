/*
 * The constructor builds the race-card lines and the runner records in memory. Tests may then
 * reshape them, along with odds_lines, before Write puts each set into its day file under data,
 * named from the UTF-8 day entry. Load reads the folder back through LoadDay with default
 * settings.
 */
#include "support/small_day.h"

#include "racing/cp932.h"
#include "support/records.h"

namespace torvane::test {

const std::string SmallDay::kEntryUtf8 = "2006年01月15日";

SmallDay::SmallDay(int races, int horses) {
  for (int r = 1; r <= races; ++r) {
    // Every race gets venue "06" and number r. Each race gets one race-card line and one runner
    // record per horse.
    ra_lines.push_back(RaRecord(Key(kDate, "06", r), horses, "1500"));
    for (int h = 1; h <= horses; ++h) se_records.push_back(SeRecord(Key(kDate, "06", r), h));
  }
}

std::string SmallDay::Entry() const { return Utf8ToCp932Lossy(kEntryUtf8); }

void SmallDay::Write() {
  WriteDayFile(data, kEntryUtf8 + ".jvRA", ra_lines);
  WriteDayFile(data, kEntryUtf8 + "中山.jvSEr", SeFileLines(se_records));
  // Only kinds 1 to 5 are written; odds_lines[0] is never used.
  for (int k = 1; k <= 5; ++k)
    if (!odds_lines[k].empty())
      WriteDayFile(data, kEntryUtf8 + ".jvO" + std::to_string(k), odds_lines[k]);
}

DayLoadResult SmallDay::Load(DayData& day, std::string_view today) {
  Deriver deriver;
  return LoadDay(day, deriver, data, Entry(), LoadSettings{}, today);
}

}  // namespace torvane::test
