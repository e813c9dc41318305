// Day-file stores: the common record checks, the stored-data and results rules for RA, SE and HR,
// the odds snapshot lines, and files written at flushes exactly as saving after every record would.
#include <gtest/gtest.h>

#include <map>

#include "acquire/day_file_store.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::FakeJvLink;
using test::Key;
using test::Put;

// kDate is the day as records carry it. kDay is the same day as file names spell it, in UTF-8, and
// is turned into the on-disk form by PathFromUtf8 or Utf8ToCp932Lossy.
constexpr std::string_view kDate = "20150607";
const std::string kDay = "2015年06月07日";  // UTF-8, as on disk
// A blank line of race-card width: the filler that the padding and blank-dropping cases expect.
const std::string kBlankRa(kWidthRA, ' ');

// A record as JV-Link delivers it: data category and creation date at 3-11, CR LF at the end.
std::string Delivered(std::string line, char category = '7') {
  // Overwrites the nine characters at offset 3: one category character followed by an eight-digit
  // creation date.
  Put(line, 3, std::string(1, category) + "20150601");
  return line + "\r\n";
}
// The stored form of a delivered RA or stored-data HR record.
std::string Stored(std::string delivered) {
  // Removes the trailing CR LF and zeroes the same nine characters, because stored RA and
  // stored-data HR lines keep neither the category nor the creation date.
  delivered.resize(delivered.size() - 2);
  Put(delivered, 3, "000000000");
  return delivered;
}
std::string Ra(int race, std::string_view name = "テストレース", std::string_view date = kDate) {
  return test::RaRecord(Key(date, "05", race), 8, "1500", name);
}
std::string Se(int race, int horse) { return test::SeRecord(Key(kDate, "05", race), horse); }
std::string Hr(int race) { return test::BlankRecord(RecordKind::HR, Key(kDate, "05", race)); }

// Members are built in declaration order, so data is set before store receives it; the folder
// itself is created only in the constructor body, after the store exists.
struct Store {
  test::TempDir dir;
  fs::path data = dir.path() / "Data";
  DayFileStore store{data};
  Store() { fs::create_directories(data); }
  std::vector<std::string> Lines(const std::string& name_utf8) {
    // A file that cannot be read comes back as the single line "<missing>", so it compares unequal
    // to any expected content instead of aborting the test.
    return ReadLines(data / PathFromUtf8(name_utf8)).value_or(std::vector<std::string>{"<missing>"});
  }
  void Write(const std::string& name_utf8, const std::vector<std::string>& lines) {
    test::WriteDayFile(data, name_utf8, lines);
  }
};

TEST(ParseJvRecord, RefusesRecordsThatCannotBeStoredSafely) {
  const std::string ra = Delivered(Ra(1));
  // Copies the delivered record and overwrites text at one offset, so each refused case differs
  // from the accepted record in exactly one field.
  auto with = [&](int pos, std::string_view text) {
    std::string r = ra;
    Put(r, pos, text);
    return r;
  };
  struct Case {
    const char* name;
    std::string buffer;
    bool accepted;
  } cases[] = {
      {"whole record", ra, true},
      {"without its CR LF", ra.substr(0, ra.size() - 2), true},
      {"every other kind", Delivered(test::OddsRecord(5, Key(kDate, "05", 1))), true},
      {"race 12", with(26, "12"), true},
      {"unknown kind", with(1, "XX"), false},
      {"truncated", ra.substr(0, ra.size() - 3) + "\r\n", false},
      {"over-long", ra.substr(0, ra.size() - 2) + " \r\n", false},
      {"line break inside", with(100, "\n"), false},
      {"letter in the date", with(16, "O6"), false},
      {"blank in the track code", with(20, " 5"), false},
      {"path separator in the key", with(22, "/."), false},
      {"race 00", with(26, "00"), false},
      {"race 13", with(26, "13"), false},
      {"empty", "", false},
  };
  // Only whether the record parses is checked here; "truncated" and "over-long" still end in CR
  // LF, so they are refused for their width alone.
  for (const Case& c : cases)
    EXPECT_EQ(ParseJvRecord(c.buffer).has_value(), c.accepted) << c.name;
}

TEST(StoreDownloaded, FiltersByCategoryStartDateRaceAndHorse) {
  // Overwrites only the horse-number field, so the same helper can produce 00, 19 and a horse
  // number with a blank in it.
  auto se = [](int race, std::string_view horse) {
    std::string r = Se(race, 1);
    Put(r, se::kHorseNumber, horse);
    return r;
  };
  // Start-date worked numbers: a start ending in 15 minus ten ends in 05, so a record of the 5th
  // passes and one of the 4th does not; a start on the 5th of January minus ten gives a number
  // ending in 1995, above the 1st of that month but above the previous year's 31 December too.
  struct Case {
    const char* name;
    std::string buffer;
    int start_date;
    bool stored;
  } cases[] = {
      {"RA category 7", Delivered(Ra(1)), 20150601, true},
      {"RA category A", Delivered(Ra(1), 'A'), 20150601, false},
      {"RA category B", Delivered(Ra(1), 'B'), 20150601, false},
      {"SE category B", Delivered(Se(1, 1), 'B'), 20150601, false},
      {"HR category A (no category test)", Delivered(Hr(1), 'A'), 20150601, true},
      // Ten is taken off the number yyyymmdd, not off the date.
      {"start 2006-01-15, record 01-05", Delivered(Ra(1, "x", "20060105")), 20060115, true},
      {"start 2006-01-15, record 01-04", Delivered(Ra(1, "x", "20060104")), 20060115, false},
      {"start 2006-01-05, record 01-01", Delivered(Ra(1, "x", "20060101")), 20060105, true},
      {"start 2006-01-05, record 2005-12-31", Delivered(Ra(1, "x", "20051231")), 20060105, false},
      {"HR before the start date", Delivered(Hr(1)), 20150618, false},
      {"SE horse 18 of race 12", Delivered(se(12, "18")), 20150601, true},
      {"SE horse 00", Delivered(se(1, "00")), 20150601, false},
      {"SE horse 19", Delivered(se(1, "19")), 20150601, false},
      {"SE horse not digits", Delivered(se(1, " 1")), 20150601, false},
      {"odds record", Delivered(test::OddsRecord(1, Key(kDate, "05", 1))), 20150601, false},
  };
  for (const Case& c : cases) {
    Store s;
    EXPECT_EQ(s.store.StoreDownloaded(c.buffer, c.start_date).has_value(), c.stored) << c.name;
    // Each case gets a fresh store; after the flush, the Data folder is empty exactly when the
    // record was refused, so a refused record leaves no file behind.
    ASSERT_TRUE(s.store.Flush());
    EXPECT_EQ(fs::is_empty(s.data), !c.stored) << c.name;
  }
}

TEST(StoreDownloaded, RaceCardsAreReplacedOrAppendedSortedAndLoseOneLeadingBlank) {
  // 26 blanks plus ten races make 36 lines. Adding race 11 gives 25 blanks plus eleven races,
  // still 36 lines. Storing race 5 again gives 25 blanks plus ten races, 35 lines: a blank is
  // dropped even though no race was added.
  std::vector<std::string> ten_filled(26, kBlankRa);
  for (int r = 1; r <= 10; ++r) ten_filled.push_back(Stored(Delivered(Ra(r))));
  std::vector<std::string> eleven_filled(25, kBlankRa);
  for (int r = 1; r <= 11; ++r) eleven_filled.push_back(Stored(Delivered(Ra(r))));
  std::vector<std::string> ten_refilled(25, kBlankRa);
  for (int r = 1; r <= 10; ++r) ten_refilled.push_back(Stored(Delivered(Ra(r))));

  struct Case {
    const char* name;
    std::vector<std::string> existing;  // empty: no file
    std::string record;
    std::vector<std::string> expected;
  } cases[] = {
      {"new file", {}, Delivered(Ra(2)), {Stored(Delivered(Ra(2)))}},
      {"appended and sorted",
       {Stored(Delivered(Ra(3))), Stored(Delivered(Ra(1)))},
       Delivered(Ra(2)),
       {Stored(Delivered(Ra(1))), Stored(Delivered(Ra(2))), Stored(Delivered(Ra(3)))}},
      {"same race replaced",
       {Stored(Delivered(Ra(1, "旧"))), Stored(Delivered(Ra(2)))},
       Delivered(Ra(1, "新")),
       {Stored(Delivered(Ra(1, "新"))), Stored(Delivered(Ra(2)))}},
      {"new race takes a blank of the filled file", ten_filled, Delivered(Ra(11)), eleven_filled},
      {"repeated race still drops a blank", ten_filled, Delivered(Ra(5)), ten_refilled},
  };
  for (const Case& c : cases) {
    Store s;
    // An empty existing list means no file is written, so the first case also covers creating the
    // file.
    if (!c.existing.empty()) s.Write(kDay + ".jvRA", c.existing);
    ASSERT_TRUE(s.store.StoreDownloaded(c.record, 20150601)) << c.name;
    ASSERT_TRUE(s.store.Flush());
    EXPECT_EQ(s.Lines(kDay + ".jvRA"), c.expected) << c.name;
  }
}

TEST(StoreHr, StoredDataZeroesTheHeadResultsKeepIt_NeitherDropsABlankLine) {
  const std::string blank(kWidthHR, ' ');
  // The same file and record go through both paths. Category '2' makes the kept head differ from
  // the zeroed one, and the blank line stays first in both cases.
  for (bool results : {false, true}) {
    Store s;
    s.Write(kDay + ".jvHR", {blank, Stored(Delivered(Hr(2)))});
    const std::string hr1 = Delivered(Hr(1), '2');
    ASSERT_TRUE(results ? s.store.StoreResult(hr1) : s.store.StoreDownloaded(hr1, 20150601));
    ASSERT_TRUE(s.store.Flush());
    // Sorted by the whole text: a head kept as delivered ("HR2…") sorts after "HR0…".
    std::vector<std::string> expected = {blank, Stored(hr1), Stored(Delivered(Hr(2)))};
    if (results) expected = {blank, Stored(Delivered(Hr(2))), hr1.substr(0, hr1.size() - 2)};
    EXPECT_EQ(s.Lines(kDay + ".jvHR"), expected) << results;
  }
}

// The line is (race - 1) * 18 + (horse - 1): race 7, horse 10 gives 6 * 18 + 9 = 117, and race 12,
// horse 18 gives 215, the last of 216 = 12 * 18 lines.
TEST(StoreSe, RecordGoesToItsRaceAndHorseLineOfA216LineVenueFile) {
  struct Case {
    int race, horse, line;
  } cases[] = {{1, 1, 0}, {2, 3, 20}, {7, 10, 117}, {12, 18, 215}};
  for (const Case& c : cases) {
    Store s;
    const std::string rec = Delivered(Se(c.race, c.horse));
    auto stored = s.store.StoreDownloaded(rec, 20150601);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->line, c.line);
    // The venue file is named by the day followed by 東京 for venue code 05, and the name is
    // reported in the on-disk encoding, not in UTF-8.
    EXPECT_EQ(stored->file_name, Utf8ToCp932Lossy(kDay + "東京.jvSEr"));
    ASSERT_TRUE(s.store.Flush());
    std::vector<std::string> expected(216, std::string(kWidthSE, ' '));
    expected[c.line] = rec.substr(0, rec.size() - 2);  // stored as delivered
    EXPECT_EQ(s.Lines(kDay + "東京.jvSEr"), expected) << c.line;
  }
}

TEST(StoreSe, ShortVenueFileIsExtendedTo216Lines) {
  Store s;
  std::vector<std::string> ten(10, std::string(kWidthSE, ' '));
  ten[0] = Se(1, 1);
  s.Write(kDay + "東京.jvSEr", ten);
  // StoreResult stores into the venue file because the file exists, even though it is short.
  ASSERT_TRUE(s.store.StoreResult(Delivered(Se(12, 18))));
  ASSERT_TRUE(s.store.Flush());
  std::vector<std::string> lines = s.Lines(kDay + "東京.jvSEr");
  ASSERT_EQ(lines.size(), 216u);
  EXPECT_EQ(lines[0], Se(1, 1));
  EXPECT_EQ(lines[215].substr(0, 2), "SE");
  EXPECT_EQ(lines[100], std::string(kWidthSE, ' '));
}

TEST(StoreResult, RaAndSeOnlyIntoExistingFilesHrAlways) {
  struct Case {
    const char* name;
    bool ra_file, se_file;
    std::string record;
    bool stored;
  } cases[] = {
      {"RA, no RA file", false, true, Delivered(Ra(1)), false},
      {"RA into the RA file", true, false, Delivered(Ra(1)), true},
      {"SE, no venue file", true, false, Delivered(Se(1, 2)), false},
      {"SE into the venue file", false, true, Delivered(Se(1, 2)), true},
      {"HR, file created", false, false, Delivered(Hr(1)), true},
      {"RA category A (no category test)", true, false, Delivered(Ra(1), 'A'), true},
      {"SE horse 19", false, true, Delivered(Se(1, 19)), false},
  };
  for (const Case& c : cases) {
    Store s;
    if (c.ra_file) s.Write(kDay + ".jvRA", {Stored(Delivered(Ra(2)))});
    // A venue file in its full blank layout, so only the file's presence decides these cases.
    if (c.se_file) s.Write(kDay + "東京.jvSEr", test::SeFileLines({}));
    EXPECT_EQ(s.store.StoreResult(c.record).has_value(), c.stored) << c.name;
    ASSERT_TRUE(s.store.Flush());
  }
  // A category-7 RA stored as a result still loses its head and is sorted ahead of race 2, unlike
  // an HR stored as a result.
  Store s;
  s.Write(kDay + ".jvRA", {Stored(Delivered(Ra(2)))});
  ASSERT_TRUE(s.store.StoreResult(Delivered(Ra(1), '7')));
  ASSERT_TRUE(s.store.Flush());
  EXPECT_EQ(s.Lines(kDay + ".jvRA"),
            (std::vector<std::string>{Stored(Delivered(Ra(1))), Stored(Delivered(Ra(2)))}));
}

TEST(FillRaceCardFile, FillsUpTo36LinesOnly) {
  for (size_t existing : {1u, 35u, 36u, 40u}) {
    Store s;
    // Every line is a real race card, so the last line tells whether padding happened: blank below
    // 36 lines, the race card otherwise.
    s.Write(kDay + ".jvRA", std::vector<std::string>(existing, Ra(1)));
    s.store.FillRaceCardFile(Utf8ToCp932Lossy(kDay));
    ASSERT_TRUE(s.store.Flush());
    std::vector<std::string> lines = s.Lines(kDay + ".jvRA");
    EXPECT_EQ(lines.size(), std::max<size_t>(existing, 36)) << existing;
    EXPECT_EQ(lines.back(), existing < 36 ? kBlankRa : Ra(1)) << existing;
  }
  Store none;
  // Without a race-card file there is nothing to fill, and no file is created.
  none.store.FillRaceCardFile(Utf8ToCp932Lossy(kDay));
  ASSERT_TRUE(none.store.Flush());
  EXPECT_TRUE(fs::is_empty(none.data));
}

// Three races of 東京 on the day; odds files of kind 2 exist with their six blank lines.
struct OddsDay : Store {
  std::vector<std::string> slots;
  // The first three slots hold stored race cards for races 1 to 3 and the rest are blank; only the
  // O2 file exists beforehand.
  OddsDay() {
    for (int r = 1; r <= 3; ++r) slots.push_back(Stored(Delivered(Ra(r))));
    slots.resize(kSlotCount, kBlankRa);
    Write(kDay + ".jvO2", std::vector<std::string>(6, std::string(kWidthO[2], ' ')));
  }
  std::string Odds(int kind, int race, std::string_view hhmm, char category = '4') {
    std::string rec = test::OddsRecord(kind, Key(kDate, "05", race), hhmm);
    // Only the category character is overwritten; the rest of the head stays as OddsRecord makes
    // it.
    Put(rec, 3, std::string(1, category));
    return rec;
  }
};

TEST(StoreOdds, FirstSnapshotThenTheNewestLaterOne) {
  OddsDay d;
  struct Step {
    const char* name;
    std::string record;
    std::optional<int> line;  // nullopt: not stored; -1: file saved, no line changed
  } steps[] = {
      {"first of race 2", d.Odds(2, 2, "0940"), 2},
      {"later", d.Odds(2, 2, "1000"), 3},
      {"newer still", d.Odds(2, 2, "1010"), 3},
      {"older than the second", d.Odds(2, 2, "0950"), -1},
      {"as old as the second", d.Odds(2, 2, "1010"), -1},
      {"category 9", d.Odds(2, 2, "1100", '9'), std::nullopt},
      {"category 0", d.Odds(2, 2, "1100", '0'), std::nullopt},
      {"no slot for race 5", d.Odds(2, 5, "1100"), std::nullopt},
      {"no O3 file", d.Odds(3, 1, "1100"), std::nullopt},
      {"first of race 3", d.Odds(2, 3, "0941"), 4},
  };
  for (const Step& step : steps) {
    // The steps share one store in order, so each step's outcome depends on the snapshots stored
    // before it.
    std::optional<StoredRecord> stored = d.store.StoreOdds(step.record + "\r\n", d.slots);
    ASSERT_EQ(stored.has_value(), step.line.has_value()) << step.name;
    if (stored) {
      EXPECT_EQ(stored->line, *step.line) << step.name;
    }
  }
  ASSERT_TRUE(d.store.Flush());
  const std::string blank(kWidthO[2], ' ');
  EXPECT_EQ(d.Lines(kDay + ".jvO2"),
            (std::vector<std::string>{blank, blank, d.Odds(2, 2, "0940"), d.Odds(2, 2, "1010"),
                                      d.Odds(2, 3, "0941"), blank}));
  // A kind with no existing file is refused and no file is created.
  EXPECT_FALSE(fs::exists(d.data / PathFromUtf8(kDay + ".jvO3")));
}

TEST(StoreOdds, ShortOddsFileIsExtendedToTheSlotsLines) {
  OddsDay d;
  const std::string blank(kWidthO[4], ' ');
  d.Write(kDay + ".jvO4", {blank, blank});  // made when the day had one race
  ASSERT_TRUE(d.store.StoreOdds(d.Odds(4, 3, "0940") + "\r\n", d.slots));
  ASSERT_TRUE(d.store.Flush());
  EXPECT_EQ(d.Lines(kDay + ".jvO4"),
            (std::vector<std::string>{blank, blank, blank, blank, d.Odds(4, 3, "0940"), blank}));
}

// Every file after a flush is what loading and saving around every record gives: a store that
// flushes after each record is the reference.
TEST(DayFileStore, FlushedFilesEqualSavingAfterEveryRecord) {
  // Mixes two days, a repeated SE, a renamed race card and race 12, so that replacing, appending,
  // sorting and dropping blanks all happen while records are cached.
  const std::vector<std::string> records = {
      Delivered(Ra(3)),      Delivered(Se(3, 1)),  Delivered(Hr(3)),     Delivered(Ra(1)),
      Delivered(Se(1, 18)),  Delivered(Ra(3, "改")), Delivered(Se(3, 1)), Delivered(Hr(1)),
      Delivered(Ra(2, "x", "20150606")), Delivered(Ra(1, "x", "20150606")), Delivered(Se(12, 2)),
  };
  // Maps each file name to its bytes, so whole folders can be compared.
  auto snapshot = [](const fs::path& data) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data))
      files[entry.path().filename().string()] = *ReadFileBytes(entry.path());
    return files;
  };
  Store reference, cached;
  reference.Write(kDay + ".jvRA", {kBlankRa, kBlankRa, Stored(Delivered(Ra(7)))});
  cached.Write(kDay + ".jvRA", {kBlankRa, kBlankRa, Stored(Delivered(Ra(7)))});
  // The cached store flushes only after the fifth record. Comparing at that point, and again at
  // the end before its next flush, shows that it writes nothing between flushes.
  const size_t switch_after = 5;
  std::map<std::string, std::string> at_switch;
  for (size_t i = 0; i < records.size(); ++i) {
    reference.store.StoreDownloaded(records[i], 20150601);
    ASSERT_TRUE(reference.store.Flush());
    cached.store.StoreDownloaded(records[i], 20150601);
    if (i + 1 == switch_after) {
      ASSERT_TRUE(cached.store.Flush());
      at_switch = snapshot(reference.data);
      EXPECT_EQ(snapshot(cached.data), at_switch);
    }
  }
  EXPECT_EQ(snapshot(cached.data), at_switch);  // nothing written between flushes
  // The fill runs on the cached state before any flush, so padding has to see the records held in
  // memory.
  cached.store.FillRaceCardFile(Utf8ToCp932Lossy(kDay));
  reference.store.FillRaceCardFile(Utf8ToCp932Lossy(kDay));
  ASSERT_TRUE(cached.store.Flush());
  ASSERT_TRUE(reference.store.Flush());
  EXPECT_EQ(snapshot(cached.data), snapshot(reference.data));
}

// Checkpoints at file switches write whole files while the run's writes stay within the size of
// the files it is done with; a day rewritten by later files is held back, and the run as a whole
// never writes more than twice the bytes it leaves.
TEST(DayFileStore, CheckpointsKeepTheBytesWrittenWithinTwiceTheFilesLeft) {
  Store s;
  // Sums the current file sizes, the bytes the run leaves on disk.
  auto disk_bytes = [&] {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(s.data)) total += entry.file_size();
    return total;
  };
  // Three race cards and three entries of one day, each race card named by name, so every rewrite
  // has the same width.
  auto store_day = [&](std::string_view date, std::string_view name) {
    for (int race = 1; race <= 3; ++race) {
      s.store.StoreDownloaded(Delivered(test::RaRecord(Key(date, "05", race), 8, "1500", name)),
                              20150601);
      s.store.StoreDownloaded(Delivered(test::SeRecord(Key(date, "05", race), 1)), 20150601);
    }
  };
  // Two files of two new days: each written at its switch.
  store_day(kDate, "早");
  EXPECT_TRUE(s.store.Checkpoint());
  store_day("20150606", "早");
  EXPECT_TRUE(s.store.Checkpoint());
  // Each file has been written exactly once, so the bytes written equal what is on disk.
  const std::uintmax_t two_days = disk_bytes();
  EXPECT_EQ(s.store.bytes_written(), two_days);
  // Both days rewritten, file after file: over the budget, held back in memory.
  for (const char* name : {"改", "確"}) {
    store_day(kDate, name);
    // Rewriting a day that has already been written would go over the budget, so the checkpoint
    // refuses and keeps the files in memory.
    EXPECT_FALSE(s.store.Checkpoint()) << name;
    store_day("20150606", name);
    EXPECT_FALSE(s.store.Checkpoint()) << name;
  }
  // Disk still holds the first version of the race card, which shows the refused checkpoints wrote
  // nothing.
  EXPECT_EQ(s.Lines(kDay + ".jvRA")[0], Stored(Delivered(test::RaRecord(Key(kDate, "05", 1), 8, "1500", "早"))));
  ASSERT_TRUE(s.store.Flush());
  // Only the last name reaches the disk; the middle version is never written.
  EXPECT_EQ(s.Lines(kDay + ".jvRA")[0], Stored(Delivered(test::RaRecord(Key(kDate, "05", 1), 8, "1500", "確"))));
  EXPECT_EQ(disk_bytes(), two_days);
  // The lines have fixed widths, so the sizes are unchanged and the run has written exactly twice
  // what it leaves.
  EXPECT_EQ(s.store.bytes_written(), 2 * two_days);
}

TEST(DayFileStore, UnreadableFileIsReportedAndNotReplaced) {
  Store s;
  // A folder where the file belongs makes the existing file impossible to read.
  fs::create_directories(s.data / PathFromUtf8(kDay + ".jvRA"));  // a folder where the file should be
  EXPECT_FALSE(s.store.StoreDownloaded(Delivered(Ra(1)), 20150601));
  // The flush still succeeds, and the failure is kept as one error while the folder stays in
  // place.
  EXPECT_TRUE(s.store.Flush());
  ASSERT_EQ(s.store.errors().size(), 1u);
  EXPECT_TRUE(fs::is_directory(s.data / PathFromUtf8(kDay + ".jvRA")));
}

// A flush writes every file it holds (race cards of two days, a venue's entries, payoffs) and then
// syncs the data folder once for all of them, so that their renames last a power cut.
TEST(DayFileStore, AFlushSyncsTheDataFolderOnceForAllItsFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows each move writes through by itself";
#endif
  // Static so that the lambda below, which captures nothing, can record into it.
  static std::vector<fs::path> synced;
  synced.clear();
  const FolderSyncWatcher previous =
      SetFolderSyncWatcher([](const fs::path& folder) {
        synced.push_back(folder);
        return 0;
      });
  Store s;
  for (const std::string& record :
       {Delivered(Ra(1)), Delivered(Se(1, 1)), Delivered(Hr(1)),
        Delivered(Ra(2, "x", "20150606")), Delivered(Hr(2))})
    ASSERT_TRUE(s.store.StoreDownloaded(record, 20150601));
  // Storing only buffers records, so nothing is synced before the flush.
  EXPECT_TRUE(synced.empty());
  EXPECT_TRUE(s.store.Flush());
  // The previous watcher is restored before the checks, so a failed check cannot leave this test's
  // watcher in place.
  SetFolderSyncWatcher(previous);
  EXPECT_EQ(synced, std::vector<fs::path>{s.data});
  // The records make four files: the race cards of two days, one venue file and one payoff file.
  EXPECT_EQ(std::distance(fs::directory_iterator(s.data), fs::directory_iterator()), 4);
}

TEST(ReadCycles, StoreUntilTheEndOrAnErrorFlushingAtFileSwitches) {
  Store s;
  FakeJvLink link;
  // The reads in order are a record, -2, -3, -1 (the switch), a record, -502, and a record that is
  // never reached.
  link.reads = {FakeJvLink::Record(Delivered(Hr(1)).substr(0, kWidthHR)),
                FakeJvLink::Code(-2),
                FakeJvLink::Code(-3),
                FakeJvLink::Code(-1),
                FakeJvLink::Record(Delivered(Hr(2)).substr(0, kWidthHR)),
                FakeJvLink::Code(-502),
                FakeJvLink::Record(Delivered(Hr(3)).substr(0, kWidthHR))};
  std::vector<std::vector<std::string>> seen_before_read;
  EXPECT_EQ(StoreResultRecords(link, s.store,
                               [&] { seen_before_read.push_back(s.Lines(kDay + ".jvHR")); }),
            -502);
  EXPECT_EQ(link.read_sizes.front(), jv::kReadBufferSize);
  // After the switch (read 4) the first record is on disk.
  ASSERT_EQ(seen_before_read.size(), 6u);
  // Neither -2 nor -3 caused a flush: before the switch the first record is still only in memory.
  EXPECT_EQ(seen_before_read[3], std::vector<std::string>{"<missing>"});
  EXPECT_EQ(seen_before_read[4],
            std::vector<std::string>{Delivered(Hr(1)).substr(0, kWidthHR)});
  // The run stopped at -502, yet the second record is flushed and the third was never read.
  std::vector<std::string> lines = s.Lines(kDay + ".jvHR");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(FieldAt(lines[1], 26, 2), "02");

  OddsDay d;
  link.reads = {FakeJvLink::Record(d.Odds(2, 1, "0940")), FakeJvLink::Code(0),
                FakeJvLink::Record(d.Odds(2, 2, "0940"))};
  // Code 0 ends the run, so the third record is never stored and its line (race 2's first
  // snapshot) stays blank.
  EXPECT_EQ(StoreOddsRecords(link, d.store, d.slots), 0);
  EXPECT_EQ(d.Lines(kDay + ".jvO2")[0], d.Odds(2, 1, "0940"));
  EXPECT_EQ(d.Lines(kDay + ".jvO2")[2], std::string(kWidthO[2], ' '));
}

}  // namespace
}  // namespace torvane
