// Payoff import: payoff fields from the HR file, place entries marked in the SE records, labels
// kept or emptied per bet type, and the re-selection of the current race.
#include <gtest/gtest.h>

#include "analysis/day_loader.h"
#include "analysis/payoff_import.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::Put;

// Date part of every race key in this file; the HR records below and the removal check compare
// keys built from it.
constexpr std::string_view kDate = "20150607";
// Day entry name in UTF-8; the RA, SE and HR file names are built from it, and DayFilePaths gets
// its CP932 form.
const std::string kEntryUtf8 = "2015年06月07日";

// Temp-dir day of nine races at course "05", eight horses each, whose RA and SE files are written
// on construction; a test writes an HR file, then calls Load or ImportPayoffs.
struct PayoffDay {
  test::TempDir dir;
  fs::path data = dir.path() / "Data";
  // files.HR() names the HR file that WriteHr writes, so removing that path undoes WriteHr.
  DayFilePaths files{data, Utf8ToCp932Lossy(kEntryUtf8)};
  std::unique_ptr<DayData> day = NewDayData();

  PayoffDay() {
    std::vector<std::string> ra, se;
    // One RA record of eight horses per race and SE records for horses 1 to 8, all keyed to the
    // same race.
    for (int r = 1; r <= 9; ++r) {
      ra.push_back(test::RaRecord(Key(kDate, "05", r), 8));
      for (int h = 1; h <= 8; ++h) se.push_back(test::SeRecord(Key(kDate, "05", r), h));
    }
    test::WriteDayFile(data, kEntryUtf8 + ".jvRA", ra);
    test::WriteDayFile(data, kEntryUtf8 + "東京.jvSEr", test::SeFileLines(se));
  }
  // Each call rewrites the whole HR file, so a later call replaces every earlier record.
  void WriteHr(const std::vector<std::string>& lines) {
    test::WriteDayFile(data, kEntryUtf8 + ".jvHR", lines);
  }
  // A full day load with default settings; the payoff fields and HaraiLoaded checked after it show
  // that the load imports the HR file already on disk.
  DayLoadResult Load() {
    Deriver deriver;
    return LoadDay(*day, deriver, data, files.day_entry, LoadSettings{}, "");
  }
};

// An HR record of race r: win 3, place 3 (horse 7 second), exacta with one entry only.
std::string HrRecord(int race) {
  // Each field packs the numbers, the yen and the popularity, e.g. place 2 "07" "00000450" "05"
  // gives horse 7 and 450 yen.
  std::string hr = test::BlankRecord(RecordKind::HR, Key(kDate, "05", race));
  Put(hr, 103, "0300000028001");               // win: horse 3, 280 yen, popularity 1
  Put(hr, 142, "0300000012001");               // place 1: horse 3
  Put(hr, 155, "0700000045005");               // place 2: horse 7
  Put(hr, 168, "0100000030003");               // place 3: horse 1
  Put(hr, 207, "2400000123004");               // bracket quinella 2-4
  Put(hr, 246, "0307000002540007");             // quinella 3-7
  Put(hr, 454, "0307000005010012");             // exacta 3-7, entry 1 only
  // Trio numbers 1-3-7, 12345 yen, popularity 45, as the first test reads back.
  Put(hr, 550, "010307000012345045");           // trio 1-3-7
  return hr;
}

// Race 2 sits at index 1 of Slots and Analysis; race 1 has no HR record and stays unloaded. Payoff
// entries are counted from 1.
TEST(PayoffImport, FillsPayoffsAndMarksPlaceEntriesInTheSeRecords) {
  PayoffDay d;
  d.WriteHr({HrRecord(2)});
  ASSERT_EQ(d.Load().outcome, LoadOutcome::Loaded);
  const RaceSlot& r = d.day->Slots[1];
  EXPECT_TRUE(d.day->Analysis[1].HaraiLoaded);
  EXPECT_FALSE(d.day->Analysis[0].HaraiLoaded);
  EXPECT_EQ(r.HaraiTanUmaban[1], 3);
  EXPECT_EQ(r.HaraiTanYen[1], 280);
  EXPECT_EQ(r.HaraiTanNinki[1], 1);
  EXPECT_EQ(r.HaraiFukuUmaban[2], 7);
  EXPECT_EQ(r.HaraiFukuYen[2], 450);
  EXPECT_EQ(r.HaraiWakuKumi[1].view(), " 2- 4");
  EXPECT_EQ(r.HaraiUmarenKumi[1].view(), " 3- 7");
  EXPECT_EQ(r.HaraiUmarenNinki[1], 7);
  EXPECT_EQ(r.HaraiUmatanKumi[1].view(), " 3- 7");
  EXPECT_EQ(r.HaraiUmatanKumi[2].view(), "");
  EXPECT_EQ(r.HaraiSRFKumi[1].view(), " 1- 3- 7");
  EXPECT_EQ(r.HaraiSRFYen[1], 12345);
  EXPECT_EQ(r.HaraiSRFNinki[1], 45);
  // The import writes the two-digit final place into horse 7's raw SE record, and KekkaRank reads
  // it back: horse 7 second, horse 1 third, horse 2 unplaced (0).
  EXPECT_EQ(FieldAt(d.day->RawSE[1][7], se::kFinalPlace, 2), "02");
  EXPECT_EQ(r.KekkaRank[7], 2) << "the final place read after the import";
  EXPECT_EQ(r.KekkaRank[1], 3);
  EXPECT_EQ(r.KekkaRank[2], 0);
}

TEST(PayoffImport, KeepsExactaAndTrioLabelsButEmptiesTheOthers) {
  PayoffDay d;
  std::string hr = HrRecord(2);
  // The second exacta entry starts 16 bytes after the first, the width of one entry string.
  Put(hr, 454 + 16, "0105000009990020");  // a second exacta entry: 1-5
  d.WriteHr({hr});
  ASSERT_EQ(d.Load().outcome, LoadOutcome::Loaded);
  ASSERT_EQ(d.day->Slots[1].HaraiUmatanKumi[2].view(), " 1- 5");

  // A later HR of the race with the second exacta entry and the quinella gone.
  hr = HrRecord(2);
  // An all-zero quinella entry.
  Put(hr, 246, "0000000000000000");
  d.WriteHr({hr});
  // Import straight from the rewritten file with the second race current.
  ImportPayoffs(*d.day, d.files, 1);
  const RaceSlot& r = d.day->Slots[1];
  EXPECT_EQ(r.HaraiUmatanKumi[2].view(), " 1- 5") << "an exacta entry without numbers keeps its label";
  EXPECT_EQ(r.HaraiUmatanYen[2], 0);
  EXPECT_EQ(r.HaraiUmarenKumi[1].view(), "") << "a quinella entry without numbers is emptied";
}

// With the HR file gone the import changes nothing: no new selection, payoffs, flag and raw HR
// record of race 2 all stay.
TEST(PayoffImport, WithoutAnHrFileEverythingStays) {
  PayoffDay d;
  d.WriteHr({HrRecord(2)});
  ASSERT_EQ(d.Load().outcome, LoadOutcome::Loaded);
  fs::remove(d.files.HR());
  PayoffImportResult r = ImportPayoffs(*d.day, d.files, 1);
  EXPECT_FALSE(r.new_selected_result);
  EXPECT_EQ(d.day->Slots[1].HaraiTanYen[1], 280);
  EXPECT_TRUE(d.day->Analysis[1].HaraiLoaded);
  EXPECT_EQ(FieldAt(d.day->RawHR[1], head::kRaceKey, 16), Key(kDate, "05", 2));
}

// The load imports race 1 only; the rewritten file adds race 2. With race 2 current (index 1) the
// first import reports its new payoffs, the repeat does not, and with race 1 current nothing is
// new.
TEST(PayoffImport, ReselectsTheCurrentRaceOnlyForItsFirstPayoffs) {
  PayoffDay d;
  d.WriteHr({HrRecord(1)});
  ASSERT_EQ(d.Load().outcome, LoadOutcome::Loaded);
  d.WriteHr({HrRecord(1), HrRecord(2)});
  EXPECT_TRUE(ImportPayoffs(*d.day, d.files, 1).new_selected_result) << "first payoffs of race 2";
  EXPECT_FALSE(ImportPayoffs(*d.day, d.files, 1).new_selected_result) << "a repeated one";
  EXPECT_FALSE(ImportPayoffs(*d.day, d.files, 0).new_selected_result);
}

}  // namespace
}  // namespace torvane
