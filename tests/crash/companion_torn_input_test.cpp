// The companion import after something stopped halfway: a companion file whose last record was
// cut off when the companion stopped while writing, and a day odds file left short. The import
// must write only whole records, and every line of the day file keeps the record's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auxiliary/companion_odds_import.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::OddsRecord;

constexpr std::string_view kDate = test::SmallDay::kDate;  // 2006-01-15, 中山 (06)

// An O1 record of the race announced at hh:mm on the meeting day.
std::string O1(int race, std::string_view hhmm) {
  return OddsRecord(1, Key(kDate, "06", race), hhmm);
}

TEST(CompanionTornInput, OnlyWholeRecordsAreImportedAndEveryLineKeepsItsWidth) {
  const std::string blank(static_cast<size_t>(kWidthO[1]), ' ');
  struct Case {
    const char* name;
    int race;
    std::vector<std::string> companion;      // the race's O1 series
    std::vector<std::string> day_o1;         // the day's O1 file before; empty: as loaded
    std::vector<std::string> expected_lines; // the race's two lines after the import
    size_t expected_size;                    // lines of the day's O1 file after
  } cases[] = {
      {"a torn last record is passed over", 1,
       {O1(1, "0930"), O1(1, "1430"), O1(1, "1440").substr(0, 500)}, {},
       {O1(1, "0930"), O1(1, "1430")}, 18},
      {"a torn record alone imports nothing", 1, {O1(1, "0940").substr(0, 35)}, {},
       {blank, blank}, 18},
      {"a short day file is filled with blank records", 5, {O1(5, "0940")},
       {blank, blank, blank, blank},
       {O1(5, "0940"), O1(5, "0940")}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SmallDay small(9, 8);
    if (!c.day_o1.empty()) small.odds_lines[1] = c.day_o1;
    small.Write();
    std::unique_ptr<DayData> day = NewDayData();
    ASSERT_EQ(small.Load(*day).outcome, LoadOutcome::Loaded);  // GetTime1 09:40, GetTime2 14:40
    const fs::path companion = small.dir.path() / "companion";
    fs::create_directories(companion / "20060115");
    ASSERT_TRUE(WriteLines(companion / "20060115" / ("060101" + Format("%02d", c.race) + ".jvO1"),
                           c.companion));

    CompanionImportRequest request;
    request.day = day.get();
    request.day_entry = small.Entry();
    request.app_dir = small.dir.path();
    request.data_dir = small.data;
    request.folder_setting = Utf8ToCp932Lossy(companion.string());
    const CompanionImportOutcome outcome = ImportCompanionOdds(request);
    EXPECT_TRUE(outcome.file_errors.empty());

    const std::vector<std::string> lines =
        ReadLines(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO1")).value_or(
            std::vector<std::string>{});
    ASSERT_EQ(lines.size(), c.expected_size);
    const size_t first = 2 * static_cast<size_t>(c.race - 1);
    EXPECT_EQ(lines[first], c.expected_lines[0]);
    EXPECT_EQ(lines[first + 1], c.expected_lines[1]);
    for (size_t n = 0; n < lines.size(); ++n)
      EXPECT_EQ(lines[n].size(), static_cast<size_t>(kWidthO[1])) << "line " << n;
  }
}

}  // namespace
}  // namespace torvane
