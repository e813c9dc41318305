// Damaged day files load without a crash and without reading outside their records: each row
// damages one thing and states what the load makes of it.
#include <gtest/gtest.h>

#include <functional>

#include "export/clipboard_texts.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

using test::Put;
using test::SmallDay;

// Each case damages one part of a fresh small day of ten races with six horses each, then the day
// is written and loaded, and the case's check inspects the result. The damage function edits the
// in-memory RA, SE or odds records before d.Write puts them on disk. The load must still report
// Loaded before the check runs on the loaded DayData and the DayLoadResult. Cases share no state,
// because the test builds a new SmallDay and a new DayData for each one. O1With builds the one
// win-odds record that the odds cases place in their file.
struct Case {
  const char* name;
  std::function<void(SmallDay&)> damage;
  std::function<void(const DayData&, const DayLoadResult&)> check;
};

// Builds an odds record of the first kind for the given race key. Horse 1's win field is set to
// tan1 and horse 2's to "0050", so a case can damage one field and still have a readable
// neighbour.
std::string O1With(std::string_view key, std::string_view tan1) {
  std::string o1 = test::OddsRecord(1, key);
  test::PutTan(o1, 1, tan1);
  test::PutTan(o1, 2, "0050");
  return o1;
}

const Case kCases[] = {
    {"an RA line cut short keeps its race with what it holds",
     [](SmallDay& d) { d.ra_lines[2].resize(700); },
     [](const DayData& day, const DayLoadResult& r) {
       // Cutting the line to 700 bytes does not drop the race, so all ten races stay listed.
       EXPECT_EQ(r.race_list.size(), 10u);
       EXPECT_TRUE(day.Slots[2].RacePresent);
       // Fields past the cut read as empty: the race has no horses and an empty GetTime2.
       EXPECT_EQ(day.Slots[2].Horses(), 0);
       EXPECT_EQ(day.Slots[2].GetTime2.view(), "");
     }},
    {"an RA line too long is cut at its width",
     [](SmallDay& d) { d.ra_lines[2] += std::string(300, '9'); },
     [](const DayData& day, const DayLoadResult&) {
       // The 300 extra bytes are dropped at the record width rather than spilling into the next
       // race, so both this race and the one after it keep their six horses.
       EXPECT_EQ(day.Slots[2].Horses(), 6);
       EXPECT_EQ(day.Slots[3].Horses(), 6);
     }},
    {"a horse count that is not a number reads as no horses",
     [](SmallDay& d) { Put(d.ra_lines[0], ra::kHorseCount, "a1"); },
     [](const DayData& day, const DayLoadResult&) {
       // The non-numeric count "a1" reads as zero, so not even horse 1 gets a name.
       EXPECT_EQ(day.Slots[0].Horses(), 0);
       EXPECT_EQ(day.Slots[0].HorseName[1].view(), "");
     }},
    {"a horse count above 18 reads 18 horses",
     [](SmallDay& d) { Put(d.ra_lines[0], ra::kHorseCount, "25"); },
     [](const DayData& day, const DayLoadResult&) {
       // A count of 25 is capped at 18, and horse 6, the last of the six written, still has its
       // name.
       EXPECT_EQ(day.Slots[0].Horses(), 18);
       EXPECT_FALSE(day.Slots[0].HorseName[6].empty());
     }},
    {"a race number above 12 gets a slot but no SE line",
     [](SmallDay& d) { Put(d.ra_lines[9], head::kRaceNumber, "13"); },
     [](const DayData& day, const DayLoadResult& r) {
       // Race number 13 still takes slot 9, so ten races are listed, but that slot's first SE line
       // stays blank.
       EXPECT_EQ(r.race_list.size(), 10u);
       EXPECT_TRUE(IsBlank(day.RawSE[9][1]));
     }},
    {"odds fields that are not numbers are no odds",
     [](SmallDay& d) {
       // Twenty blank records of width 960 fill the odds file at index 1, and only the first
       // record gets content.
       d.odds_lines[1].assign(20, std::string(960, ' '));
       d.odds_lines[1][0] = O1With(test::Key(SmallDay::kDate, "06", 1), "1a4");
     },
     [](const DayData& day, const DayLoadResult&) {
       // The unreadable "1a4" gives odds of 0.0, so horse 1 takes no win rank and horse 2, at
       // "0050", ranks first.
       EXPECT_DOUBLE_EQ(day.Slots[0].TanOz[1][1], 0.0);
       EXPECT_EQ(day.Analysis[0].TanNinki[1][1], 0);
       EXPECT_EQ(day.Analysis[0].TanNinki[1][2], 1);
     }},
    {"withdrawn marks of dashes or stars, blanks and a lone star",
     [](SmallDay& d) {
       d.odds_lines[1].assign(20, std::string(960, ' '));
       std::string o1 = O1With(test::Key(SmallDay::kDate, "06", 1), "****");
       test::PutTan(o1, 3, "----");
       test::PutTan(o1, 4, "   *");
       test::PutTan(o1, 5, "-*-*");
       d.odds_lines[1][0] = o1;
     },
     [](const DayData& day, const DayLoadResult&) {
       // Horses 1 to 5 hold "****", "0050", "----", "   *" and "-*-*", and horse 6 has no field
       // written.
       const auto& tan = day.Slots[0].TanOz[1];
       // An all-star field, an all-dash field and a lone star padded with blanks all read as the
       // withdrawn mark.
       EXPECT_DOUBLE_EQ(tan[1], kOddsWithdrawn);
       EXPECT_DOUBLE_EQ(tan[3], kOddsWithdrawn);
       EXPECT_DOUBLE_EQ(tan[4], kOddsWithdrawn);
       EXPECT_DOUBLE_EQ(tan[5], 0.0) << "mixed marks are not a number";
       // Horse 6's field was never written, so it stays empty rather than withdrawn.
       EXPECT_DOUBLE_EQ(tan[6], kOddsEmpty);
     }},
    {"invalid CP932 bytes in a horse name are kept as bytes",
     [](SmallDay& d) { Put(d.se_records[0], se::kHorseName, "\xFF\xFE\x80\x81"); },
     [](const DayData& day, const DayLoadResult&) {
       // The four invalid bytes survive the load unchanged and also reach the race-card copy text.
       EXPECT_EQ(day.Slots[0].HorseName[1].view().substr(0, 4), "\xFF\xFE\x80\x81");
       std::string copy = CopyText(day, 0, CopyKind::Shutuba, "", "");
       EXPECT_NE(copy.find("\xFF\xFE\x80\x81"), std::string::npos);
     }},
    {"an odds file shorter than the day reads the missing records as blank",
     [](SmallDay& d) {
       // The file holds only three records, and the third one carries race 2's odds.
       d.odds_lines[1].assign(3, std::string(960, ' '));
       d.odds_lines[1][2] = O1With(test::Key(SmallDay::kDate, "06", 2), "0031");
     },
     [](const DayData& day, const DayLoadResult&) {
       EXPECT_TRUE(day.Slots[1].OzPresent[kO1][1]);
       // Slot 5 lies past the file's end, so its records read as blank and its odds are not
       // present.
       EXPECT_FALSE(day.Slots[5].OzPresent[kO1][1]);
       // The field "0031" reads as 3.1, with one implied decimal place.
       EXPECT_DOUBLE_EQ(day.Slots[1].TanOz[1][1], 3.1);
     }},
    {"an SE file of a few bytes gives its one line to horse 1",
     [](SmallDay& d) {
       // A text this short is held inside its string: the lines must view the stored copy.
       Put(d.ra_lines[0], head::kTrackCode, "05");
       // The folder is created first because this SE file is written before d.Write runs.
       std::filesystem::create_directories(d.data);
       // The file holds a single eight-byte line, and the RA line above moves race 1 to track code
       // 05, whose venue reads this file.
       ASSERT_TRUE(WriteFileAtomic(d.data / PathFromUtf8(SmallDay::kEntryUtf8 + "東京.jvSEr"), "SE7abc\r\n"));
     },
     [](const DayData& day, const DayLoadResult&) {
       // Characters 8 and 9 of the race key carry the changed track code.
       EXPECT_EQ(day.Slots[0].RaceKey.view().substr(8, 2), "05");
       EXPECT_EQ(TrimBlanks(day.RawSE[0][1]), "SE7abc");
       // The file has no second line, so horse 2's SE record of race 1 is blank.
       EXPECT_TRUE(IsBlank(day.RawSE[0][2]));
       // Race 2 still reads its records from its own venue's SE file.
       EXPECT_FALSE(IsBlank(day.RawSE[1][1]));
     }},
    {"LF-only line ends read like CR LF",
     [](SmallDay& d) {
       for (auto& l : d.ra_lines) l += "\n";  // a lone LF inside joins with the written CR LF
     },
     [](const DayData&, const DayLoadResult& r) { EXPECT_EQ(r.race_list.size(), 10u); }},
};

TEST(BadInput, DamagedDayFilesLoad) {
  // Each case starts from a new ten-race, six-horse day, so no damage carries over into the next
  // case.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SmallDay d(10, 6);
    c.damage(d);
    d.Write();
    auto day = NewDayData();
    DayLoadResult r = d.Load(*day);
    // A damaged file must never stop the load, and the message is converted to UTF-8 so that a
    // failure is readable.
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << Cp932ToUtf8Lossy(r.message);
    c.check(*day, r);
  }
}

TEST(BadInput, RaceKeysWithNonDigitsNameNoFile) {
  // Keys with a letter, a slash, parent-directory steps or too few characters give no day part, so
  // no file name can be built from them.
  for (const char* key : {"2006011a06010101", "2006/1/106010101", "../../0601010101", "2006011"})
    EXPECT_FALSE(DayPartFromRaceKey(key)) << key;
  // A well-formed key gives the date text of its day in CP932.
  EXPECT_EQ(DayPartFromRaceKey("2006011506010101"), Utf8ToCp932Lossy("2006年01月15日"));
}

}  // namespace
}  // namespace torvane
