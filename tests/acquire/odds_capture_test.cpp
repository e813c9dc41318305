// The odds archive's capture of the fetches: a morning batch through the emulated service lands in
// the archive exactly as the day files got it, each fetch with its source, a repeated fetch adds
// only duplicates, and an archive that cannot be written neither stops a fetch nor is reported
// more than once until a batch is written again. The companion import's batch keeps each
// record's own announcement time.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "acquire/emulated_jv_link.h"
#include "acquire/odds_capture.h"
#include "acquire/odds_fetch.h"
#include "analysis/day_loader.h"
#include "analysis/derivation.h"
#include "auxiliary/companion_odds_import.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "shell/virtual_clock.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/simulated_saturday.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::FakeJvLink;

struct LabelView : OddsFetchView {
  std::vector<std::string> labels;  // the texts a beep came before
  bool beeped = false;
  void Beep() override { beeped = true; }
  void StatusLabel(std::string_view text) override {
    if (std::exchange(beeped, false)) labels.emplace_back(text);
  }
  void Message(std::string_view text) override {
    if (std::exchange(beeped, false)) labels.emplace_back(text);
  }
};

std::int64_t AnnouncedTime(const std::string& record, const std::string& key) {
  return AnnouncedAt(record, key).value_or(0);
}

int ErrorLines(const ErrorLog& log) {
  return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [](const auto& l) {
    return Cp932ToUtf8Lossy(l).starts_with("【エラー】");
  }));
}

// The morning batch of every race of the simulated Saturday through the emulated JV-Link.
class CaptureOfTheEmulatedService : public test::SimulatedSaturday {
 protected:
  void SetUp() override {
    test::SimulatedSaturday::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(link_.JVInit(jv::kSoftwareId), 0);
    Deriver deriver;
    ASSERT_TRUE(LoadDay(*day_, deriver, data_, entry_, LoadSettings{}, entry_).message.empty());
    ASSERT_TRUE(archive_.Open(app_.path(), clock_)) << Cp932ToUtf8Lossy(archive_.error());
  }
  OddsFetchOutcome Batch() {
    std::vector<std::string> keys;
    for (const test::ScheduledRace& race : races_) keys.push_back(race.key);
    return RunOddsBatch(link_, OddsTargetOf(*day_, data_, &capture_), keys, log_, clock_, view_);
  }

  VirtualClock clock_{JapanTime{2026, 6, 6, 9, 40, 0}, 0.0};
  EmulatedJvLink link_{service_, clock_};
  fs::path data_ = app_.path() / "Data";
  std::string entry_ = Utf8ToCp932Lossy(test::kSaturday);
  std::unique_ptr<DayData> day_ = NewDayData();
  ErrorLog log_{app_.path()};
  LabelView view_;
  OddsArchive archive_;
  OddsCapture capture_{&archive_, log_, clock_};
};

TEST_F(CaptureOfTheEmulatedService, TheArchiveHoldsWhatTheDayFilesGotAndARepeatAddsNothing) {
  const OddsFetchOutcome outcome = Batch();
  ASSERT_TRUE(outcome.file_errors.empty());
  EXPECT_TRUE(view_.labels.empty());
  for (size_t s = 0; s < races_.size(); ++s) {
    const std::string& key = races_[s].key;
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(key + " O" + std::to_string(k));
      const std::string line = OddsLine(k, 2 * s);
      ASSERT_EQ(line.size(), static_cast<size_t>(kWidthO[k]));
      const auto stored = archive_.AtOrBefore(key, k, AnnouncedTime(line, key));
      ASSERT_TRUE(stored.ok()) << Cp932ToUtf8Lossy(stored.error);
      ASSERT_TRUE(stored.value.has_value());
      EXPECT_EQ(stored.value->record, line);
      EXPECT_EQ(stored.value->source, ArchiveSource::Automatic);
      EXPECT_EQ(stored.value->fetched, 20260606094000);
      EXPECT_EQ(archive_.Series(key, k).value.size(), 1u);
    }
  }
  const ArchiveStats first = archive_.Stats().value;
  EXPECT_EQ(first.announcements, static_cast<std::int64_t>(5 * races_.size()));

  // The same announcements again: nothing new is stored, nothing is reported.
  Batch();
  EXPECT_EQ(archive_.Stats().value.announcements, first.announcements);
  EXPECT_TRUE(archive_.Check().empty());
  EXPECT_EQ(ErrorLines(log_), 0);
}

// Nine races of 中山 on 15 January 2006 with their odds files, fetched through a scripted link.
struct ScriptedDay {
  test::SmallDay small{9, 8};
  std::unique_ptr<DayData> day = NewDayData();
  FakeJvLink link;
  LabelView view;
  FixedClock clock{JapanTime{2006, 1, 15, 9, 40, 12}};
  ErrorLog log{small.dir.path()};
  OddsArchive archive;
  OddsCapture capture{&archive, log, clock};

  ScriptedDay() {
    small.Write();
    small.Load(*day);
    EXPECT_TRUE(archive.Open(small.dir.path(), clock)) << Cp932ToUtf8Lossy(archive.error());
  }
  static std::string Key(int race) { return test::Key(test::SmallDay::kDate, "06", race); }
  // The O1 record of a race announced at hh:mm as delivered (category 4).
  static std::string O1(int race, std::string_view hhmm) {
    std::string line = test::OddsRecord(1, Key(race), hhmm);
    test::Put(line, 3, "4");
    return line;
  }
  void Deliver(const std::string& record) {
    link.reads.push_back(FakeJvLink::Record(record));
    link.reads.push_back(FakeJvLink::Code(0));
  }
  OddsTargetDay Target() { return OddsTargetOf(*day, small.data, &capture); }
  OddsFetchOutcome Automatic(int race) {
    return RunOddsBatch(link, Target(), std::vector<std::string>{Key(race)}, log, clock, view);
  }
  std::string DayO1(size_t line) {
    const auto lines = ReadLines(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO1"));
    return lines && line < lines->size() ? (*lines)[line] : std::string();
  }
  std::vector<ArchiveEntry> Series(int race) { return archive.Series(Key(race), 1).value; }
};

TEST(OddsCapture, EachFetchKeepsItsSource) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDay&)> fetch;  // race 2
    ArchiveSource source;
  } cases[] = {
      {"automatic batch", [](ScriptedDay& d) { d.Automatic(2); }, ArchiveSource::Automatic},
      {"schedule window",
       [](ScriptedDay& d) {
         const bool checked[2] = {false, true};
         FetchCheckedRaces(d.link, d.Target(), checked, d.view);
       },
       ArchiveSource::Manual},
      {"quick odds",
       [](ScriptedDay& d) {
         FetchQuickOdds(d.link, d.Target(), ScriptedDay::Key(2), d.log, d.clock, d.view);
       },
       ArchiveSource::QuickOdds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDay d;
    d.Deliver(ScriptedDay::O1(2, "0940"));
    c.fetch(d);
    const std::vector<ArchiveEntry> series = d.Series(2);
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].record, d.DayO1(2));
    EXPECT_EQ(series[0].source, c.source);
    EXPECT_EQ(series[0].fetched, 20060115094012);
  }
}

TEST(OddsCapture, RecordsTheDayFilesLeaveOutAreKeptAndRefusalsLogged) {
  ScriptedDay d;
  // A race of another venue (no slot of the day), then a record too short to be an O1: the first
  // is kept, the second refused with one error-log line; neither reaches the day files.
  const std::string other_day = test::Key(test::SmallDay::kDate, "05", 2);
  std::string elsewhere = test::OddsRecord(1, other_day, "1500");
  test::Put(elsewhere, 3, "4");
  d.link.reads = {FakeJvLink::Record(elsewhere),
                  FakeJvLink::Record(ScriptedDay::O1(2, "0940").substr(0, 100)),
                  FakeJvLink::Code(0)};
  d.Automatic(2);
  EXPECT_TRUE(IsBlank(d.DayO1(2)));
  ASSERT_EQ(d.archive.Series(other_day, 1).value.size(), 1u);
  EXPECT_EQ(d.archive.Series(other_day, 1).value[0].record, elsewhere);
  EXPECT_EQ(ErrorLines(d.log), 1);
  EXPECT_TRUE(d.view.labels.empty());  // the fetch itself went well
}

// Holds the archive's write lock from another connection, as another process would.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& app_dir) {
    EXPECT_EQ(sqlite3_open((app_dir / std::string(kOddsArchiveFile)).string().c_str(), &db_),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(OddsCapture, AnArchiveThatCannotBeWrittenIsReportedOnceAndTriedAgain) {
  ScriptedDay d;
  auto reported = [&] { return static_cast<int>(d.view.labels.size()); };
  {
    // Two failing fetches (each waits out the busy timeout): the day files get their records,
    // one error-log line and one label say so.
    WriteLock lock(d.small.dir.path());
    d.Deliver(ScriptedDay::O1(2, "0940"));
    d.Automatic(2);
    d.Deliver(ScriptedDay::O1(3, "0940"));
    d.Automatic(3);
    EXPECT_EQ(d.DayO1(2), ScriptedDay::O1(2, "0940"));
    EXPECT_EQ(d.DayO1(4), ScriptedDay::O1(3, "0940"));
    EXPECT_EQ(ErrorLines(d.log), 1);
    ASSERT_EQ(reported(), 1);
    EXPECT_NE(Cp932ToUtf8Lossy(d.view.labels[0]).find("ｵｯｽﾞ履歴に書き込めません"), std::string::npos)
        << Cp932ToUtf8Lossy(d.view.labels[0]);
    EXPECT_TRUE(d.capture.failure_reported());
  }
  // The lock gone, the next fetch is archived and nothing more is reported.
  d.Deliver(ScriptedDay::O1(4, "0940"));
  d.Automatic(4);
  EXPECT_EQ(d.Series(4).size(), 1u);
  EXPECT_TRUE(d.Series(2).empty());  // a failed batch is not stored later
  EXPECT_EQ(ErrorLines(d.log), 1);
  EXPECT_FALSE(d.capture.failure_reported());
  {
    // A failure after that success is reported again.
    WriteLock lock(d.small.dir.path());
    d.Deliver(ScriptedDay::O1(5, "0940"));
    d.Automatic(5);
  }
  EXPECT_EQ(ErrorLines(d.log), 2);
  EXPECT_EQ(reported(), 2);
  EXPECT_EQ(d.capture.failures_reported(), 2);
}

TEST(OddsCapture, OffWhenTheArchiveIsMissingOrCannotBeOpened) {
  ScriptedDay d;
  // The archive's file is a folder: Open fails, and a capture of it does nothing.
  const fs::path app = d.small.dir.path() / "elsewhere";
  fs::create_directories(app / std::string(kOddsArchiveFile));
  OddsArchive broken;
  EXPECT_FALSE(OpenCaptureArchive(broken, app, d.clock).empty());
  for (OddsArchive* archive : {static_cast<OddsArchive*>(nullptr), &broken}) {
    OddsCapture off(archive, d.log, d.clock);
    EXPECT_FALSE(off.active());
    d.Deliver(ScriptedDay::O1(2, "0940"));
    RunOddsBatch(d.link, OddsTargetOf(*d.day, d.small.data, &off),
                 std::vector<std::string>{ScriptedDay::Key(2)}, d.log, d.clock, d.view);
    EXPECT_EQ(d.DayO1(2), ScriptedDay::O1(2, "0940"));
  }
  EXPECT_EQ(ErrorLines(d.log), 0);
  EXPECT_TRUE(d.view.labels.empty());
}

TEST(OddsCapture, TheCompanionImportKeepsEveryRecordWithItsOwnAnnouncementTime) {
  ScriptedDay d;
  // The companion's series of race 2: three announcements and a torn last line.
  const fs::path companion = d.small.dir.path() / "companion";
  const std::string race = std::string(test::SmallDay::kDate) + "/" + ScriptedDay::Key(2).substr(8);
  const std::vector<std::string> series = {ScriptedDay::O1(2, "0930"), ScriptedDay::O1(2, "0940"),
                                           ScriptedDay::O1(2, "1440")};
  std::string bytes;
  for (const std::string& line : series) bytes += line + "\r\n";
  bytes += series[0].substr(0, 40);
  fs::create_directories(companion / std::string(test::SmallDay::kDate));
  ASSERT_TRUE(WriteFileAtomic(companion / (race + ".jvO1"), bytes));

  CompanionImportRequest request;
  request.day = d.day.get();
  request.day_entry = d.small.Entry();
  request.app_dir = d.small.dir.path();
  request.data_dir = d.small.data;
  request.folder_setting = Utf8ToCp932Lossy(companion.string());
  request.capture = &d.capture;
  const CompanionImportOutcome outcome = ImportCompanionOdds(request);
  ASSERT_EQ(outcome.status, CompanionImportStatus::Imported);
  EXPECT_TRUE(outcome.archive_error.empty());

  const std::vector<ArchiveEntry> stored = d.Series(2);
  ASSERT_EQ(stored.size(), series.size());
  for (size_t i = 0; i < series.size(); ++i) {
    EXPECT_EQ(stored[i].record, series[i]);
    EXPECT_EQ(stored[i].announced, AnnouncedTime(series[i], ScriptedDay::Key(2)));
    EXPECT_EQ(stored[i].source, ArchiveSource::CompanionImport);
    EXPECT_EQ(stored[i].fetched, 20060115094012);
  }
  EXPECT_EQ(ErrorLines(d.log), 0);
}

}  // namespace
}  // namespace torvane
