// Tests of the emulated JV-Link over a tiny service folder written by each test: stored-data
// selection and download, real-time odds and results by the service's clock, race video, error
// injection, bad arguments and broken folders.
#include "acquire/emulated_jv_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::Put;

// Race days of the fixture: Saturday 1 and Sunday 2 June 2024 are this week's meetings for any
// day from Tuesday 28 May to Monday 3 June; Sunday 26 May belongs to the week before.
const std::string kLastSunday = "20240526";
const std::string kSaturday = "20240601";
const std::string kSunday = "20240602";

// HR records need nothing beyond their kind and key here; Drain shows one as "HR" plus its race
// number, so a blank record carrying the key is enough.
std::string Hr(std::string_view key) { return test::BlankRecord(RecordKind::HR, key); }

// An odds record of the kind announced at MMDDhhmm, with its data category.
std::string Odds(int kind, std::string_view key, std::string_view mmddhhmm, char category = '0') {
  // Starts from a test odds record of the given kind and key, then overwrites only the
  // announcement time and the data category, so records in the same file differ only in those
  // fields.
  std::string record = test::OddsRecord(kind, key);
  Put(record, odds::kAnnounced, mmddhhmm);
  // Field positions in head and odds are counted from 1, hence the minus one. '9' marks the
  // called-off race below; '0' is what the real-time odds read back unchanged in the series form.
  record[head::kDataCategory - 1] = category;
  return record;
}

class EmulatedJvLinkTest : public ::testing::Test {
 public:
  // Called by gtest before each test, and called again by BrokenServiceFoldersGiveErrorCodes after
  // the whole temporary folder is wiped, so it must rebuild the standard folder from nothing.
  void SetUp() override {
    // Stored data: one file of last week's meeting, a card file of each day of this week (the
    // Saturday file also carries a late payoff of last week), and one not yet published.
    WriteRecords("stored/20240527120000_A.jvd",
                 {test::RaRecord(Key(kLastSunday, "05", 1), 16),
                  test::SeRecord(Key(kLastSunday, "05", 1), 1), Hr(Key(kLastSunday, "05", 1))});
    // Stamped Thursday 17:00: with option 2 its Saturday RA and SE stay, but the HR of last Sunday
    // is dropped, which is why that case expects "RA01 SE01" for this file.
    WriteRecords("stored/20240530170000_B.jvd",
                 {test::RaRecord(Key(kSaturday, "05", 1), 16),
                  test::SeRecord(Key(kSaturday, "05", 1), 1), Hr(Key(kLastSunday, "05", 2))});
    WriteRecords("stored/20240531170000_C.jvd", {test::RaRecord(Key(kSunday, "05", 11), 16)});
    // Stamped Sunday 10:00, after the fixture's Saturday noon, so it is left out until a case sets
    // the clock past its stamp.
    WriteRecords("stored/20240602100000_D.jvd", {test::RaRecord(Key(kSunday, "05", 12), 16)});
    // Not a .jvd file: every expected count below leaves it out, and it causes no error, unlike
    // the badly named .jvd files in the broken-folder cases.
    WriteText("stored/notes.txt", "not a data file");
  }

  // Every file the emulator sees lives under this subfolder, so removing the temporary folder
  // removes the whole service.
  fs::path Folder() const { return dir_.path() / "service"; }

  void WriteText(const std::string& relative, std::string_view text) {
    fs::create_directories((Folder() / relative).parent_path());
    // A fatal assertion inside a void helper returns from the helper only; the calling test goes
    // on, with the failure recorded.
    ASSERT_TRUE(WriteFileAtomic(Folder() / relative, text));
  }
  void WriteRecords(const std::string& relative, const std::vector<std::string>& lines) {
    fs::create_directories((Folder() / relative).parent_path());
    ASSERT_TRUE(WriteLines(Folder() / relative, lines));
  }

  // The emulator, initialised.
  EmulatedJvLink& Link() {
    // Built and initialised once and then reused; tests call link_.reset() to force a new emulator
    // that reads the folder, settings and faults again.
    if (!link_) {
      link_ = std::make_unique<EmulatedJvLink>(Folder(), clock_);
      // A faults file that fails JVInit shows up here as a failed expectation, but the emulator is
      // still kept and returned.
      EXPECT_EQ(link_->JVInit(jv::kSoftwareId), 0);
    }
    return *link_;
  }

  // Reads the open cycle to its end: "RA01" per record (kind and race number, or for odds records
  // kind, category and announcement time "O1/1/0940"), "|" for -1; -2 and -3 are skipped; an
  // error ends the list as "E<code>". Stops after 1000 calls.
  std::string Drain(bool odds_form = false) {
    std::string out;
    // JVRead fills the buffer with one record and names the stored file it came from; size goes in
    // as the buffer capacity and comes back as the record length.
    std::string buffer, file_name;
    int size = jv::kReadBufferSize;
    // The cap turns a cycle that never ends into a trailing "..." instead of a hung test.
    for (int i = 0; i < 1000; ++i) {
      const int r = Link().JVRead(buffer, size, file_name);
      // A zero result ends the cycle; the last file gives 0 directly rather than -1, so expected
      // strings never end in "|".
      if (r == 0) return out;
      // The separator is added before the kind of result is known, so the skip branch below must
      // take it off again.
      if (!out.empty()) out += ' ';
      if (r > 0) {
        // The result, the reported size and the buffer length must all agree, and every record
        // ends in CR LF.
        EXPECT_EQ(r, size);
        EXPECT_EQ(static_cast<size_t>(r), buffer.size());
        EXPECT_TRUE(buffer.ends_with("\r\n"));
        const std::string kind = buffer.substr(0, 2);
        // For odds, the third byte is the data category, so a kind-1 record in category 1
        // announced at 09:40 reads "O1/1/0940". Otherwise the kind is followed by the two-digit
        // race number, e.g. "RA01".
        out += odds_form ? kind + "/" + buffer.substr(2, 1) + "/" +
                               std::string(FieldAt(buffer, odds::kHourMinute, 4))
                         : kind + std::string(FieldAt(buffer, head::kRaceNumber, 2));
      } else if (r == -1) {
        // -1 falls between two files of the cycle, e.g. "RA01 SE01 HR01 | RA01 ..." for files A
        // and B.
        out += "|";
      } else if (r == -2 || r == -3) {
        // -2 and -3 give no entry; the space added above is removed. When out was still empty no
        // space was added, so nothing is removed.
        if (!out.empty()) out.pop_back();
      } else {
        // Returns at the first error code without closing the cycle, so a later Drain continues
        // with the records after the failed one.
        return out + "E" + std::to_string(r);
      }
    }
    return out + "...";
  }

  test::TempDir dir_;
  // Saturday 1 June 2024 12:00: files A, B and C are published by then, D is not.
  FixedClock clock_{{2024, 6, 1, 12, 0, 0}};
  // Null until Link() is first called.
  std::unique_ptr<EmulatedJvLink> link_;
};

// Checks JVOpen's counts, last time stamp and records against the from-time, the option and the
// files already published at the clock's time.
TEST_F(EmulatedJvLinkTest, RaceOpenSelectsFilesByFromTimeOptionAndPublication) {
  struct Case {
    const char* name;
    JapanTime now;
    const char* from;
    int option;
    int result;
    int read_count;
    const char* last_stamp;
    const char* records;
  };
  const JapanTime saturday_noon{2024, 6, 1, 12, 0, 0};
  const JapanTime monday{2024, 6, 3, 0, 30, 0};
  const JapanTime tuesday{2024, 6, 4, 0, 30, 0};
  // Worked case: from 20240531170000 on Saturday noon, C is stamped exactly then, so it is not
  // newer, and D is not yet published, leaving nothing: -1 and zero counts.
  const Case cases[] = {
      {"every published file", saturday_noon, "20240520000000", 1, 0, 3, "20240531170000",
       "RA01 SE01 HR01 | RA01 SE01 HR02 | RA11"},
      {"only files newer than the from-time", saturday_noon, "20240528000000", 1, 0, 2,
       "20240531170000", "RA01 SE01 HR02 | RA11"},
      {"a file stamped at the from-time is not newer", saturday_noon, "20240531170000", 1, -1, 0,
       "", ""},
      {"this week's meetings only, within files too", saturday_noon, "20240520000000", 2, 0, 2,
       "20240531170000", "RA01 SE01 | RA11"},
      {"a file is published at its time stamp", monday, "20240531170000", 1, 0, 1,
       "20240602100000", "RA12"},
      {"Monday still sees the weekend's meetings", monday, "20240520000000", 2, 0, 3,
       "20240602100000", "RA01 SE01 | RA11 | RA12"},
      {"Tuesday starts a new week", tuesday, "20240520000000", 2, -1, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh emulator per case, so no download from an earlier case changes the download count.
    link_.reset();
    clock_.Set(c.now);
    // Sentinels: the -1 cases expect zero counts and an empty stamp, so a JVOpen that left its
    // outputs untouched would fail here.
    int read_count = -9, download_count = -9;
    std::string last = "x";
    ASSERT_EQ(Link().JVOpen("RACE", c.from, c.option, read_count, download_count, last), c.result);
    EXPECT_EQ(read_count, c.read_count);
    EXPECT_EQ(download_count, c.read_count);  // a fresh emulator has downloaded nothing
    EXPECT_EQ(last, c.last_stamp);
    if (c.result == 0) {
      EXPECT_EQ(Drain(), c.records);
    }
    // Closed after every case, including the failed opens, and expected to return 0 either way.
    EXPECT_EQ(Link().JVClose(), 0);
  }
}

TEST_F(EmulatedJvLinkTest, DownloadProgressesFileByFileAndIsKeptForLaterCycles) {
  // Two JVStatus calls per file makes the progress visible one step at a time.
  WriteText("service.ini", "[Download]\r\nStatusCallsPerFile=2\r\n");
  int read_count = 0, download_count = 0;
  std::string last;
  ASSERT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  // From 20 May, files A, B and C are all published at Saturday noon and none has been fetched
  // yet.
  ASSERT_EQ(download_count, 3);
  std::vector<int> statuses;
  for (int i = 0; i < 7; ++i) statuses.push_back(Link().JVStatus());
  // JVStatus reports how many files have arrived: it starts at 0, then each file takes two calls,
  // and it stays at 3 once all three are in.
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(Drain(), "RA01 SE01 HR01 | RA01 SE01 HR02 | RA11");
  EXPECT_EQ(Link().JVClose(), 0);

  // The files are here now: a new cycle reads them without a download.
  ASSERT_EQ(Link().JVOpen("RACE", "20240528000000", 1, read_count, download_count, last), 0);
  EXPECT_EQ(read_count, 2);
  EXPECT_EQ(download_count, 0);
  EXPECT_EQ(Link().JVClose(), 0);
}

TEST_F(EmulatedJvLinkTest, ReadingWaitsForTheDownloadAndCancelLeavesTheRestToFetch) {
  int read_count = 0, download_count = 0;
  std::string last, buffer, file_name;
  int size = jv::kReadBufferSize;
  // No service.ini is written, so the download runs at the emulator's default pace.
  ASSERT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  // Without polling JVStatus the first read finds the file still downloading; waiting reads
  // move the download on.
  EXPECT_EQ(Link().JVRead(buffer, size, file_name), -3);
  EXPECT_GT(Link().JVRead(buffer, size, file_name), 0);
  // The file name comes without its folder.
  EXPECT_EQ(file_name, "20240527120000_A.jvd");
  EXPECT_EQ(buffer.size(), static_cast<size_t>(RecordLength(RecordKind::RA)));
  // Two of the three files have arrived after one record was read.
  EXPECT_EQ(Link().JVStatus(), 2);
  Link().JVCancel();
  // After JVCancel the cycle counts as not open for reads and status, yet JVClose still returns 0.
  EXPECT_EQ(Link().JVRead(buffer, size, file_name), jv::kNotOpened);
  EXPECT_EQ(Link().JVStatus(), jv::kNotOpened);
  EXPECT_EQ(Link().JVClose(), 0);

  // Two files came before the cancel; the third still has to be fetched.
  ASSERT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  EXPECT_EQ(read_count, 3);
  EXPECT_EQ(download_count, 1);
  EXPECT_EQ(Link().JVClose(), 0);
}

// Real-time fixture: race 1 of Saturday sells from Friday 09:00, posts at 15:25 and has its
// results at 15:40; race 2 posts at 16:00, results 16:15; race 3 was called off; a January race
// has odds announced on the last day of the year before.
class EmulatedJvLinkRealtimeTest : public EmulatedJvLinkTest {
 protected:
  void SetUp() override {
    EmulatedJvLinkTest::SetUp();
    // Each line holds the race key, sales start, post time and results time. A twelve-digit stamp
    // gives a full date and time, four digits give a time on the race's own day, and "-" means no
    // results. Lines starting with "#" are notes.
    WriteText("realtime/schedule.txt",
              "# key            sales        post  results\n" + Key(kSaturday, "05", 1) +
                  " 202405310900 1525 1540\n" + Key(kSaturday, "05", 2) +
                  " 0900 1600 1615\n" + Key(kSaturday, "05", 3) + " 0900 1630 -\n" +
                  Key(kSunday, "05", 1) + " 202406010900 1005 202406021020\n" +
                  Key("20240106", "06", 1) + " 202312310900 1000 1015\n");
    // Race 1's odds file is deliberately out of announcement order (Friday 09:30 comes after
    // Saturday 09:40), so selection must go by announcement time, not by line order.
    const std::string r1 = Key(kSaturday, "05", 1);
    WriteRecords("realtime/odds/" + r1 + ".txt",
                 {Odds(1, r1, "06010940"), Odds(1, r1, "05310930"), Odds(2, r1, "06010940"),
                  Odds(5, r1, "06011000"), Odds(1, r1, "06011520"), Odds(1, r1, "06011525")});
    const std::string r3 = Key(kSaturday, "05", 3);
    // The called-off race has only a category-9 record.
    WriteRecords("realtime/odds/" + r3 + ".txt", {Odds(1, r3, "06010940", '9')});
    const std::string jan = Key("20240106", "06", 1);
    // The announcement "12310900" carries no year; the case read on 5 January 2024 expects it, so
    // it counts as 31 December 2023.
    WriteRecords("realtime/odds/" + jan + ".txt", {Odds(1, jan, "12310900")});
    for (int race : {1, 2}) {
      const std::string key = Key(kSaturday, "05", race);
      // Races 1 and 2 each have a result file of RA, two SE and HR. Race 3 has no results time and
      // no file.
      WriteRecords("realtime/results/" + key + ".txt",
                   {test::RaRecord(key, 16), test::SeRecord(key, 1), test::SeRecord(key, 2),
                    Hr(key)});
    }
    const std::string sunday = Key(kSunday, "05", 1);
    // Sunday's race has results at a full stamp of 10:20 on Sunday, and its file holds no SE
    // records.
    WriteRecords("realtime/results/" + sunday + ".txt", {test::RaRecord(sunday, 16), Hr(sunday)});
  }

  // JVRTOpen, then the records or the open's result "E<code>".
  std::string RealTime(std::string_view spec, std::string_view key, bool odds_form) {
    const int r = Link().JVRTOpen(spec, key);
    // The cycle is always closed, even after a failed open; JVClose must return 0 in both cases.
    std::string out = r == 0 ? Drain(odds_form) : "E" + std::to_string(r);
    EXPECT_EQ(Link().JVClose(), 0);
    return out;
  }
};

// Worked cases for race 1: at 15:24:59 the newest kind-1 record is 15:20, because 15:25 is not yet
// announced. At the 15:25 post every kind turns category 3; at the 15:40 results every kind turns
// category 4. Before 09:30 Friday nothing is announced, so -1.
TEST_F(EmulatedJvLinkRealtimeTest, OddsAreTheNewestAnnouncedAtOrBeforeNow) {
  struct Case {
    JapanTime now;
    std::string key;
    const char* expected;
  };
  const std::string r1 = Key(kSaturday, "05", 1);
  const Case cases[] = {
      {{2024, 5, 31, 8, 59, 59}, r1, "E-1"},  // before sales start
      {{2024, 5, 31, 9, 0, 0}, r1, "E-1"},    // sales run, nothing announced yet
      {{2024, 5, 31, 9, 30, 0}, r1, "O1/1/0930"},
      {{2024, 6, 1, 9, 40, 0}, r1, "O1/1/0940 O2/1/0940"},
      {{2024, 6, 1, 15, 24, 59}, r1, "O1/1/1520 O2/1/0940 O5/1/1000"},
      {{2024, 6, 1, 15, 25, 0}, r1, "O1/3/1525 O2/3/0940 O5/3/1000"},  // sales closed: final
      {{2024, 6, 1, 15, 40, 0}, r1, "O1/4/1525 O2/4/0940 O5/4/1000"},  // results out: confirmed
      {{2024, 6, 1, 10, 0, 0}, Key(kSaturday, "05", 3), "O1/9/0940"},  // called off stays "9"
      {{2024, 6, 1, 17, 0, 0}, Key(kSaturday, "05", 3), "O1/9/0940"},
      {{2024, 6, 1, 12, 0, 0}, Key(kSaturday, "05", 2), "E-1"},   // scheduled, no odds file
      {{2024, 6, 1, 12, 0, 0}, Key(kSaturday, "05", 9), "E-1"},   // not a race of the service
      {{2024, 1, 5, 12, 0, 0}, Key("20240106", "06", 1), "O1/1/0900"},  // announced 31 December
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " at " + FormatDateTime(c.now));
    // The RealTime helper reuses the one emulator from Link() for every case; only the clock
    // moves.
    clock_.Set(c.now);
    EXPECT_EQ(RealTime("0B30", c.key, true), c.expected);
  }
}

// The odds time series ("0B41": O1, "0B42": O2): every record of the kind announced up to the
// service's now, oldest first whatever the file's order, byte for byte as the file holds it (the
// data category is left alone); nothing for a race more than a year old.
TEST_F(EmulatedJvLinkRealtimeTest, OddsSeriesAreEveryAnnouncementUpToNowAsStored) {
  // Announcement times only tell these apart: every record is built by Odds with the same default
  // category.
  const std::string r1 = Key(kSaturday, "05", 1);
  // Race 1's file (SetUp), each record told apart by its announcement time.
  const std::string o1_0940 = Odds(1, r1, "06010940"), o1_friday = Odds(1, r1, "05310930"),
                    o2_0940 = Odds(2, r1, "06010940"), o1_1520 = Odds(1, r1, "06011520"),
                    o1_1525 = Odds(1, r1, "06011525");
  const std::string called_off = Odds(1, Key(kSaturday, "05", 3), "06010940", '9');
  // A race of last week with odds but no line in the schedule; one with a broken file.
  const std::string last_week = Key(kLastSunday, "05", 1);
  // Last week's race has no schedule line, yet its odds are served, as the "a race outside the
  // schedule" case expects.
  const std::string o1_last_week = Odds(1, last_week, "05261000");
  WriteRecords("realtime/odds/" + last_week + ".txt", {o1_last_week});
  const std::string broken = Key(kSaturday, "05", 4);
  // Cut to 900 bytes. The case asks for kind 2 while the file holds kind 1, and still gets -421,
  // so the whole file is checked on open.
  WriteRecords("realtime/odds/" + broken + ".txt", {Odds(1, broken, "06010940").substr(0, 900)});

  struct Case {
    const char* name;
    JapanTime now;
    const char* data_kind;
    std::string key;
    std::vector<std::string> expected;  // the records, or {"E<code>"} for the open's result
  };
  // "A year later to the day" at 2 June 2025 00:00 is already -1, while 1 June 23:59 still
  // answers, so the window ends at the close of the same date a year on.
  const Case cases[] = {
      {"nothing announced yet", {2024, 5, 31, 9, 29, 59}, "0B41", r1, {"E-1"}},
      {"the first announcement", {2024, 5, 31, 9, 30, 0}, "0B41", r1, {o1_friday}},
      {"up to now, in announcement order", {2024, 6, 1, 15, 24, 59}, "0B41", r1,
       {o1_friday, o1_0940, o1_1520}},
      {"after the results, unchanged", {2024, 6, 1, 17, 0, 0}, "0B41", r1,
       {o1_friday, o1_0940, o1_1520, o1_1525}},
      {"quinella series", {2024, 6, 1, 17, 0, 0}, "0B42", r1, {o2_0940}},
      {"a year later to the day", {2025, 6, 1, 23, 59, 0}, "0B41", r1,
       {o1_friday, o1_0940, o1_1520, o1_1525}},
      {"more than a year later", {2025, 6, 2, 0, 0, 0}, "0B41", r1, {"E-1"}},
      {"called off stays so", {2024, 6, 1, 17, 0, 0}, "0B41", Key(kSaturday, "05", 3),
       {called_off}},
      {"no record of the kind", {2024, 6, 1, 17, 0, 0}, "0B42", Key(kSaturday, "05", 3), {"E-1"}},
      {"no odds file", {2024, 6, 1, 17, 0, 0}, "0B41", Key(kSaturday, "05", 2), {"E-1"}},
      {"a race outside the schedule", {2024, 6, 1, 17, 0, 0}, "0B41", last_week, {o1_last_week}},
      {"a malformed odds file", {2024, 6, 1, 17, 0, 0}, "0B42", broken, {"E-421"}},
  };
  // Kind, data category and announcement time of each record, for a readable failure.
  auto brief = [](const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) {
      out += (out.empty() ? "" : " ") +
             (r.starts_with("E") ? r : r.substr(0, 2) + "/" + r.substr(2, 1) + "/" +
                                           r.substr(odds::kAnnounced - 1, odds::kAnnouncedLen));
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.Set(c.now);
    std::vector<std::string> got;
    const int opened = Link().JVRTOpen(c.data_kind, c.key);
    if (opened != 0) got.push_back("E" + std::to_string(opened));
    std::string buffer, file_name;
    int size = jv::kReadBufferSize;
    // Series opens are expected to give only records and then 0, never -1, -2 or -3, so any other
    // result fails the case.
    for (int i = 0; opened == 0 && i < 100; ++i) {
      const int r = Link().JVRead(buffer, size, file_name);
      if (r <= 0) {
        EXPECT_EQ(r, 0);
        break;
      }
      ASSERT_TRUE(buffer.ends_with("\r\n"));
      // The CR LF is stripped so the records compare with strings built by Odds.
      got.push_back(buffer.substr(0, buffer.size() - 2));
    }
    EXPECT_EQ(Link().JVClose(), 0);
    // Comparing the briefs first gives a readable message; the full comparison then catches any
    // other byte, such as a changed category.
    EXPECT_EQ(brief(got), brief(c.expected));
    EXPECT_TRUE(got == c.expected) << "the records differ from the file's";
  }
}

// Worked case: at 16:15 races 1 (results at 15:40) and 2 (at 16:15) are both out, in race order;
// race 3 has no results time, so it never appears. 20240603 has no races, so -1.
TEST_F(EmulatedJvLinkRealtimeTest, ResultsAreTheRacesWhoseResultsAreOut) {
  struct Case {
    JapanTime now;
    std::string date;
    const char* expected;
  };
  const Case cases[] = {
      {{2024, 6, 1, 15, 39, 59}, kSaturday, "E-1"},
      {{2024, 6, 1, 15, 40, 0}, kSaturday, "RA01 SE01 SE01 HR01"},
      {{2024, 6, 1, 16, 15, 0}, kSaturday, "RA01 SE01 SE01 HR01 RA02 SE02 SE02 HR02"},
      {{2024, 6, 1, 23, 0, 0}, kSaturday, "RA01 SE01 SE01 HR01 RA02 SE02 SE02 HR02"},
      {{2024, 6, 2, 10, 20, 0}, kSunday, "RA01 HR01"},
      {{2024, 6, 2, 10, 20, 0}, "20240603", "E-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + " at " + FormatDateTime(c.now));
    clock_.Set(c.now);
    EXPECT_EQ(RealTime("0B12", c.date, false), c.expected);
  }
}

TEST_F(EmulatedJvLinkRealtimeTest, ServiceClockFromTheSettingsRunsAtItsSpeed) {
  // The virtual clock starts at 09:39 Saturday and runs sixty times faster than real time.
  WriteText("service.ini", "[Clock]\r\nStart=20240601093900\r\nSpeed=60\r\n");
  std::chrono::steady_clock::time_point steady{};
  // The third argument replaces the steady clock, so moving steady by hand moves the service clock
  // without waiting.
  link_ = std::make_unique<EmulatedJvLink>(Folder(), clock_, [&] { return steady; });
  ASSERT_EQ(link_->JVInit(jv::kSoftwareId), 0);
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 9, 39, 0}));
  const std::string r1 = Key(kSaturday, "05", 1);
  // At 09:39 only Friday's 09:30 record is announced.
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/1/0930");
  steady += std::chrono::seconds(1);  // one real second is a virtual minute
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/1/0940 O2/1/0940");

  // Reading the same settings again keeps the clock running; new settings restart it.
  EXPECT_EQ(link_->JVSetUIProperties(), 0);
  // One real second at speed 60 moved the clock from 09:39 to 09:40, and rereading the same
  // settings did not reset it.
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 9, 40, 0}));
  WriteText("service.ini", "[Clock]\r\nStart=20240601152500\r\nSpeed=1\r\n");
  EXPECT_EQ(link_->JVSetUIProperties(), 0);
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 15, 25, 0}));
  // At the 15:25 post every kind is category 3.
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/3/1525 O2/3/0940 O5/3/1000");

  // Without a start the service runs on the host clock.
  WriteText("service.ini", "");
  EXPECT_EQ(link_->JVSetUIProperties(), 0);
  // With no Start, the service clock follows the host clock, which is the fixed clock_.
  EXPECT_EQ(link_->ServiceClock().Now(), clock_.Now());
}

TEST_F(EmulatedJvLinkRealtimeTest, RealTimeOpensTakeTheirSecondsOfTheServiceClock) {
  // A clock that hardly moves by itself: every open moves it on by 45 seconds, and answers with
  // what is announced by then.
  WriteText("service.ini",
            "[Clock]\r\nStart=20240601093900\r\nSpeed=0.001\r\n[Realtime]\r\nSecondsPerOpen=45\r\n");
  ASSERT_EQ(Link().JVSetUIProperties(), 0);
  const std::string r1 = Key(kSaturday, "05", 1);
  // The first open adds 45 seconds: 09:39:00 becomes 09:39:45. The 09:40 records are not announced
  // yet.
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/1/0930");  // answered at 09:39:45
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 9, 39, 45}));
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/1/0940 O2/1/0940");  // at 09:40:30
  // Results are not out until 15:40, yet the open still takes its 45 seconds: 09:40:30 becomes
  // 09:41:15.
  EXPECT_EQ(RealTime("0B12", kSaturday, false), "E-1");
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 9, 41, 15}));
  // Refused opens take no time.
  EXPECT_EQ(RealTime("0B30", "123", true), "E-114");
  EXPECT_EQ(link_->ServiceClock().Now(), (JapanTime{2024, 6, 1, 9, 41, 15}));

  // On the host clock the open waits for it, for at most as many real seconds: a host clock
  // standing still (this fixture's) is waited on for that long and no longer.
  WriteText("service.ini", "[Realtime]\r\nSecondsPerOpen=1\r\n");
  ASSERT_EQ(Link().JVSetUIProperties(), 0);
  // Moved to the 15:25 post, where every kind is final, category 3.
  clock_.Set(JapanTime{2024, 6, 1, 15, 25, 0});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RealTime("0B30", r1, true), "O1/3/1525 O2/3/0940 O5/3/1000");
  // The host clock stands still, so the open waits the whole second of its SecondsPerOpen and then
  // answers.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(EmulatedJvLinkTest, RaceVideoIsCheckedAndEveryPlayLogged) {
  // Lines starting with ";" are notes; each other line is a twelve-digit race key with video.
  WriteText("video/races.txt", "; races with video\n202406010501\n202406010502\n");
  EXPECT_EQ(Link().JVMVCheck("202406010501"), 1);
  EXPECT_EQ(Link().JVMVCheck("202406010503"), 0);
  // A race without video can't be played, and a refused play writes nothing to the log.
  EXPECT_EQ(Link().JVMVPlay("202406010503"), -1);
  EXPECT_FALSE(fs::exists(Folder() / "video/play-log.txt"));
  EXPECT_EQ(Link().JVMVPlay("202406010501"), 0);
  clock_.Set({2024, 6, 1, 12, 0, 5});
  EXPECT_EQ(Link().JVMVPlay("202406010502"), 0);
  // Each play appends one line: the clock's time as YYYY/MM/DD hh:mm:ss, a space, the key and CR
  // LF, in call order.
  EXPECT_EQ(ReadFileBytes(Folder() / "video/play-log.txt").value_or(""),
            "2024/06/01 12:00:00 202406010501\r\n2024/06/01 12:00:05 202406010502\r\n");
}

TEST_F(EmulatedJvLinkTest, InitialisationAndOneCycleAtATime) {
  // Built directly without JVInit, so every operation but JVClose reports -201.
  EmulatedJvLink fresh(Folder(), clock_);
  int read_count = 0, download_count = 0, size = jv::kReadBufferSize;
  std::string last, buffer, file_name;
  EXPECT_EQ(fresh.JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), -201);
  EXPECT_EQ(fresh.JVRTOpen("0B12", kSaturday), -201);
  EXPECT_EQ(fresh.JVStatus(), -201);
  EXPECT_EQ(fresh.JVRead(buffer, size, file_name), -201);
  EXPECT_EQ(fresh.JVMVCheck("202406010501"), -201);
  EXPECT_EQ(fresh.JVClose(), 0);

  struct SidCase {
    std::string sid;
    int result;
  };
  // Worked cases: an empty SID gives -101, 64 characters give -102, a leading blank gives -103,
  // and 63 characters pass.
  const SidCase sids[] = {{"", -101},
                          {std::string(64, 'A'), -102},
                          {" RE731902", -103},
                          {std::string(63, 'A'), 0},
                          {std::string(jv::kSoftwareId), 0}};
  // Failed JVInit calls leave the emulator able to be initialised by a later valid one.
  for (const SidCase& c : sids) EXPECT_EQ(fresh.JVInit(c.sid), c.result) << c.sid;

  // Initialised, but with no open cycle, status and read give -203.
  EXPECT_EQ(fresh.JVStatus(), -203);
  EXPECT_EQ(fresh.JVRead(buffer, size, file_name), -203);
  ASSERT_EQ(fresh.JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  // While a cycle is open, a second JVOpen, a JVRTOpen and even JVMVCheck give -202.
  EXPECT_EQ(fresh.JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), -202);
  EXPECT_EQ(fresh.JVRTOpen("0B12", kSaturday), -202);
  EXPECT_EQ(fresh.JVMVCheck("202406010501"), -202);
  EXPECT_EQ(fresh.JVClose(), 0);
  // Closing when nothing is open still returns 0.
  EXPECT_EQ(fresh.JVClose(), 0);
  // This test's folder has no video list, so the check answers 0 rather than an error.
  EXPECT_EQ(fresh.JVMVCheck("202406010501"), 0);
}

// Keys and arguments from outside are checked before anything is looked up; a key that is not
// all digits never reaches the folder, however it is made.
TEST_F(EmulatedJvLinkTest, BadArgumentsGiveTheParameterCodes) {
  WriteText("realtime/schedule.txt", Key(kSaturday, "05", 1) + " 0900 1525 1540\n");
  WriteText("video/races.txt", "202406010501\n");
  int read_count = 0, download_count = 0;
  std::string last;
  struct Case {
    const char* name;
    std::function<int(EmulatedJvLink&)> call;
    int result;
  };
  // The arguments are captured by value, so each case keeps its own; the output counts are shared
  // by reference.
  auto open = [&](std::string spec, std::string from, int option) {
    return [=, &read_count, &download_count, &last](EmulatedJvLink& link) {
      return link.JVOpen(spec, from, option, read_count, download_count, last);
    };
  };
  auto rt = [](std::string spec, std::string key) {
    return [=](EmulatedJvLink& link) { return link.JVRTOpen(spec, key); };
  };
  auto check = [](std::string key) {
    return [=](EmulatedJvLink& link) { return link.JVMVCheck(key); };
  };
  auto play = [](std::string key) {
    return [=](EmulatedJvLink& link) { return link.JVMVPlay(key); };
  };
  // The race key is sixteen digits, the date eight, the video key twelve; any length, non-digit,
  // separator, NUL, blank or full-width digit gives -114 before the folder is read.
  const Case cases[] = {
      {"JVOpen of a real-time spec", open("0B30", "20240520000000", 1), -111},
      {"JVOpen of a lower-case spec", open("race", "20240520000000", 1), -111},
      {"from-time too short", open("RACE", "2024052000000", 1), -112},
      {"from-time not digits", open("RACE", "2024-05-20 0000", 1), -112},
      {"from-time not a date", open("RACE", "20240230000000", 1), -112},
      {"from-time hour 24", open("RACE", "20240520240000", 1), -112},
      {"option 0", open("RACE", "20240520000000", 0), -115},
      {"option 3", open("RACE", "20240520000000", 3), -115},
      {"unknown real-time spec", rt("0B31", Key(kSaturday, "05", 1)), -111},
      {"race key too long", rt("0B30", Key(kSaturday, "05", 1) + "0"), -114},
      {"race key too short", rt("0B30", Key(kSaturday, "05", 1).substr(0, 15)), -114},
      {"race key with a path", rt("0B30", "../../schedule.txt"), -114},
      {"race key with a separator", rt("0B30", "20240601/5010101"), -114},
      {"race key with a NUL", rt("0B30", std::string("202406010501010\0", 16)), -114},
      {"race key of full-width digits", rt("0B30", "２０２４０６０１"), -114},
      {"series race key too short", rt("0B41", Key(kSaturday, "05", 1).substr(0, 15)), -114},
      {"series race key with a path", rt("0B42", "../odds/20240601"), -114},
      {"series of a date", rt("0B41", kSaturday), -114},
      {"race key with blanks", rt("0B30", " 202406010501010"), -114},
      {"date not a date", rt("0B12", "20240631"), -114},
      {"date with the race", rt("0B12", "2024060105"), -114},
      {"date with a path", rt("0B12", "../../x"), -114},
      {"video key too long", check("2024060105010"), -114},
      {"video key with a path", check("2024/06/0105"), -114},
      {"play key with a path", play("..\\..\\x.txt\0"), -114},
      {"a well-formed key reaches the service", rt("0B30", Key(kSaturday, "05", 1)), -1},
      {"so does a well-formed series key", rt("0B42", Key(kSaturday, "05", 1)), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same emulator serves every case; closing after each keeps a successful open from making
    // the next case report -202.
    EXPECT_EQ(c.call(Link()), c.result);
    EXPECT_EQ(Link().JVClose(), 0);
  }
}

// A missing or broken service folder gives an error code from the operation that meets it.
TEST_F(EmulatedJvLinkTest, BrokenServiceFoldersGiveErrorCodes) {
  struct Case {
    const char* name;
    std::function<void(EmulatedJvLinkTest&)> setup;
    const char* expected;  // results of JVOpen, JVRTOpen 0B30, JVRTOpen 0B12, JVMVCheck, JVMVPlay
  };
  const std::string r1 = Key(kSaturday, "05", 1);
  auto write = [](std::string relative, std::string text) {
    return [=](EmulatedJvLinkTest& t) { t.WriteText(relative, text); };
  };
  // Results at 11:40, before the fixture's noon, so results count as out in every case that uses
  // this line.
  const std::string schedule = r1 + " 0900 1100 1140\n";
  const Case cases[] = {
      {"missing folder", [](EmulatedJvLinkTest& t) { fs::remove_all(t.Folder()); },
       "-411 -411 -411 -411 -411"},
      {"folder is a file",
       [](EmulatedJvLinkTest& t) {
         fs::remove_all(t.Folder());
         ASSERT_TRUE(WriteFileAtomic(t.Folder(), "not a folder"));
       },
       "-411 -411 -411 -411 -411"},
      {"empty folder", [](EmulatedJvLinkTest& t) { fs::remove_all(t.Folder() / "stored"); },
       "-1 -1 -1 0 -1"},
      {"invalid clock start", write("service.ini", "[Clock]\nStart=20241301000000\n"),
       "-211 -211 -211 -211 -211"},
      {"invalid clock speed", write("service.ini", "[Clock]\nSpeed=fast\n"),
       "-211 -211 -211 -211 -211"},
      {"invalid download pace", write("service.ini", "[Download]\nStatusCallsPerFile=0\n"),
       "-211 -211 -211 -211 -211"},
      {"invalid real-time pace", write("service.ini", "[Realtime]\nSecondsPerOpen=601\n"),
       "-211 -211 -211 -211 -211"},
      {"stored file name without a stamp", write("stored/2024053117_E.jvd", ""),
       "-421 -1 -1 0 -1"},
      {"stored file name with a bad label", write("stored/20240531170000 E.jvd", ""),
       "-421 -1 -1 0 -1"},
      {"stored file stamp not a date", write("stored/20240532000000.jvd", ""),
       "-421 -1 -1 0 -1"},
      {"schedule line cut short", write("realtime/schedule.txt", r1 + " 0900 1525\n"),
       "0 -421 -421 0 -1"},
      {"schedule results before post", write("realtime/schedule.txt", r1 + " 0900 1525 1500\n"),
       "0 -421 -421 0 -1"},
      {"schedule key twice", write("realtime/schedule.txt", schedule + schedule),
       "0 -421 -421 0 -1"},
      {"odds record of another race",
       [&](EmulatedJvLinkTest& t) {
         t.WriteText("realtime/schedule.txt", schedule);
         t.WriteRecords("realtime/odds/" + r1 + ".txt",
                        {Odds(1, Key(kSaturday, "05", 2), "06010940")});
       },
       "0 -421 -421 0 -1"},
      {"odds record cut short",
       [&](EmulatedJvLinkTest& t) {
         t.WriteText("realtime/schedule.txt", schedule);
         t.WriteRecords("realtime/odds/" + r1 + ".txt",
                        {Odds(1, r1, "06010940").substr(0, 900)});
       },
       "0 -421 -421 0 -1"},
      {"results out but no results file", write("realtime/schedule.txt", schedule),
       "0 -1 -421 0 -1"},
      {"results file with an odds record",
       [&](EmulatedJvLinkTest& t) {
         t.WriteText("realtime/schedule.txt", schedule);
         t.WriteRecords("realtime/results/" + r1 + ".txt", {Odds(1, r1, "06010940")});
       },
       "0 -1 -421 0 -1"},
      {"video list with a bad key", write("video/races.txt", "20240601050\n"),
       "0 -1 -1 -421 -421"},
      {"faults file with an unknown operation", write("faults.txt", "JVOpenX -1\n"),
       "-401 -401 -401 -401 -401"},
      {"faults file with a bad number", write("faults.txt", "JVRead -403 0\n"),
       "-401 -401 -401 -401 -401"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole temporary folder is wiped and SetUp runs again, so no case sees the damage of the
    // one before.
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    SetUp();
    // Initialised while the folder is still sound, so each failure below comes from the operation
    // that meets the damage, not from JVInit.
    link_ = std::make_unique<EmulatedJvLink>(Folder(), clock_);
    ASSERT_EQ(link_->JVInit(jv::kSoftwareId), 0);
    c.setup(*this);
    // Initialising again reads the settings anew; a broken faults file fails it, but the first
    // initialisation stands.
    EXPECT_EQ(link_->JVInit(jv::kSoftwareId),
              std::string(c.name).starts_with("faults") ? -401 : 0);
    int read_count = 0, download_count = 0;
    std::string last;
    // Run in a fixed order: stored open, odds open, results open, video check, video play, closing
    // after each open. JVClose results are not checked here.
    std::vector<int> results = {
        link_->JVOpen("RACE", "20240531000000", 1, read_count, download_count, last)};
    link_->JVClose();
    results.push_back(link_->JVRTOpen("0B30", r1));
    link_->JVClose();
    results.push_back(link_->JVRTOpen("0B12", kSaturday));
    link_->JVClose();
    results.push_back(link_->JVMVCheck("202406010501"));
    results.push_back(link_->JVMVPlay("202406010501"));
    std::string got;
    for (int r : results) got += (got.empty() ? "" : " ") + std::to_string(r);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(EmulatedJvLinkTest, SettingsAreReadAgainByTheSettingsOperation) {
  // A negative speed is invalid.
  WriteText("service.ini", "[Clock]\nSpeed=-1\n");
  int read_count = 0, download_count = 0;
  std::string last;
  // Link() initialised with the bad settings, so the open reports -211.
  EXPECT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), -211);
  // Rereading invalid settings reports -100.
  EXPECT_EQ(Link().JVSetUIProperties(), -100);
  WriteText("service.ini", "[Clock]\nSpeed=2.5\n");
  EXPECT_EQ(Link().JVSetUIProperties(), 0);
  EXPECT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  EXPECT_EQ(Link().JVClose(), 0);
  // A settings file spoilt later keeps the settings in force.
  WriteText("service.ini", "[Clock]\nStart=yesterday\n");
  // A spoiled file gives -100 again, but the speed of 2.5 read before stays in force, so opens
  // still succeed.
  EXPECT_EQ(Link().JVSetUIProperties(), -100);
  EXPECT_EQ(Link().JVOpen("RACE", "20240520000000", 1, read_count, download_count, last), 0);
  EXPECT_EQ(Link().JVClose(), 0);
}

TEST_F(EmulatedJvLinkTest, MalformedStoredRecordFailsItsReadOnly) {
  // An SE record cut to 500 bytes.
  std::string short_se = test::SeRecord(Key(kSaturday, "05", 1), 2).substr(0, 500);
  // Stamped 18:00 Friday, after C and before the fixture's noon, so a from-time of C's stamp
  // selects this file alone.
  WriteRecords("stored/20240531180000_E.jvd",
               {test::RaRecord(Key(kSaturday, "05", 2), 16), short_se, "ra lower-case kind code",
                test::SeRecord(Key(kSaturday, "05", 2), 3), "XX" + std::string(40, ' ')});
  int read_count = 0, download_count = 0;
  std::string last;
  ASSERT_EQ(Link().JVOpen("RACE", "20240531170000", 1, read_count, download_count, last), 0);
  // The short SE fails with -403 after RA02; the failed record is not delivered again.
  EXPECT_EQ(Drain(), "RA02 E-403");
  // The lower-case kind line fails on its own, with the same code.
  EXPECT_EQ(Drain(), "E-403");
  // Past the bad records the rest of the file reads; a kind the program does not use passes.
  EXPECT_EQ(Drain(), "SE02 XX  ");
  EXPECT_EQ(Link().JVClose(), 0);
}

// Each fault of the faults file makes its operation return the code: on every call, or on call
// (for JVRead: record) n, after which the operation goes on as before.
TEST_F(EmulatedJvLinkTest, InjectedFaultsReachEveryOperation) {
  WriteText("video/races.txt", "202406010501\n");
  WriteText("realtime/schedule.txt", Key(kSaturday, "05", 1) + " 0900 1100 1140\n");
  const std::string key = Key(kSaturday, "05", 1);
  WriteRecords("realtime/results/" + key + ".txt", {test::RaRecord(key, 16), Hr(key)});
  WriteRecords("realtime/odds/" + key + ".txt",
               {Odds(1, key, "06010940"), Odds(1, key, "06011000")});
  struct Case {
    const char* faults;
    std::function<std::string(EmulatedJvLinkTest&)> run;
    const char* expected;
  };
  // From 28 May, files B and C are read, so the clean run gives "RA01 SE01 HR02 | RA11".
  auto open_and_drain = [](EmulatedJvLinkTest& t) {
    int read_count = 0, download_count = 0;
    std::string last;
    int r = t.Link().JVOpen("RACE", "20240528000000", 1, read_count, download_count, last);
    std::string out = r ? "E" + std::to_string(r) : t.Drain();
    return out + " close" + std::to_string(t.Link().JVClose());
  };
  auto statuses = [](EmulatedJvLinkTest& t) {
    int read_count = 0, download_count = 0;
    std::string last;
    t.Link().JVOpen("RACE", "20240528000000", 1, read_count, download_count, last);
    std::string out;
    for (int i = 0; i < 4; ++i) out += std::to_string(t.Link().JVStatus()) + " ";
    t.Link().JVClose();
    return out;
  };
  auto results = [](EmulatedJvLinkTest& t) {
    int r = t.Link().JVRTOpen("0B12", kSaturday);
    std::string out = r ? "E" + std::to_string(r) : t.Drain();
    return out + " close" + std::to_string(t.Link().JVClose());
  };
  auto series = [](EmulatedJvLinkTest& t) {
    int r = t.Link().JVRTOpen("0B41", Key(kSaturday, "05", 1));
    std::string out = r ? "E" + std::to_string(r) : t.Drain(true);
    return out + " close" + std::to_string(t.Link().JVClose());
  };
  // The check is for a race not in the video list; the play is called twice, so a fault on call 2
  // hits only the second play.
  auto video = [](EmulatedJvLinkTest& t) {
    std::string out = std::to_string(t.Link().JVMVCheck("202406010502"));
    for (int i = 0; i < 2; ++i) out += " " + std::to_string(t.Link().JVMVPlay("202406010501"));
    return out;
  };
  auto settings = [](EmulatedJvLinkTest& t) {
    return std::to_string(t.Link().JVSetUIProperties());
  };
  // A separate emulator, so the faulted JVInit is this call itself, not the one Link() makes.
  auto init = [](EmulatedJvLinkTest& t) {
    EmulatedJvLink link(t.Folder(), t.clock_);
    return std::to_string(link.JVInit(jv::kSoftwareId));
  };
  // Worked cases: "JVRead -402 2" fails the second record, after RA01. "JVStatus -502 2" fails
  // only the second call and then resumes. "JVStatus 7" answers 7 on every call. A faulted JVClose
  // still leaves every record readable. In the video case, comment and blank lines are skipped,
  // the check answers 1 for a race without video, and only the second play fails.
  const Case cases[] = {
      {"", open_and_drain, "RA01 SE01 HR02 | RA11 close0"},
      {"JVOpen -504", open_and_drain, "E-504 close0"},
      {"JVRead -402 2", open_and_drain, "RA01 E-402 close0"},
      {"JVRead -502", open_and_drain, "E-502 close0"},
      {"JVClose -201", open_and_drain, "RA01 SE01 HR02 | RA11 close-201"},
      {"JVStatus -502 2", statuses, "1 -502 2 2 "},
      {"JVStatus 7", statuses, "7 7 7 7 "},
      {"JVRTOpen -301", results, "E-301 close0"},
      {"JVRead -403 2", results, "RA01 E-403 close0"},
      {"", series, "O1/0/0940 O1/0/1000 close0"},
      {"JVRTOpen -504", series, "E-504 close0"},
      {"JVRead -502 2", series, "O1/0/0940 E-502 close0"},
      {"# comment\n\nJVMVCheck 1\nJVMVPlay -504 2", video, "1 0 -504"},
      {"JVSetUIProperties -100", settings, "-100"},
      {"JVInit -103", init, "-103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    WriteText("faults.txt", c.faults);
    // A new emulator reads the faults file just written.
    link_.reset();
    EXPECT_EQ(c.run(*this), c.expected);
  }
}

// After a one-time read fault the failed record is delivered by the next read.
TEST_F(EmulatedJvLinkTest, ReadFaultAtRecordNFailsOnce) {
  WriteText("faults.txt", "JVRead -402 2\n");
  int read_count = 0, download_count = 0;
  std::string last;
  ASSERT_EQ(Link().JVOpen("RACE", "20240528000000", 1, read_count, download_count, last), 0);
  // The second record fails once and Drain stops at the error without closing the cycle.
  EXPECT_EQ(Drain(), "RA01 E-402");
  // The next read delivers the record that failed, SE01, and the cycle goes on to its end.
  EXPECT_EQ(Drain(), "SE01 HR02 | RA11");
  EXPECT_EQ(Link().JVClose(), 0);
}

}  // namespace
}  // namespace torvane
