// Odds fetches: the cycle of each command (calls, DLlabel, progress), the snapshots they store,
// errors of every operation as message boxes or as DLlabel and error-log lines, and the reload
// gate that holds work back while a load runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "acquire/odds_fetch.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

using test::FakeJvLink;
using test::Key;
using test::Put;

// Every view call is recorded as one prefixed string in call order, so tests can compare whole
// sequences or search for a beep right before a given text.
struct RecordingView : OddsFetchView {
  std::vector<std::string> events;
  void Beep() override { events.push_back("beep"); }
  void Message(std::string_view t) override { events.push_back("message:" + std::string(t)); }
  void StatusLabel(std::string_view t) override { events.push_back("label:" + std::string(t)); }
  void ProgressLabel(std::string_view t) override {
    events.push_back("progress:" + std::string(t));
  }
  void ProgressBar(int p, int m) override {
    events.push_back("bar:" + std::to_string(p) + "/" + std::to_string(m));
  }
  // Matching is by prefix. Count("label:") therefore counts cleared labels too; for example,
  // {"label:x", "label:", "beep"} gives 2.
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
      return e.compare(0, prefix.size(), prefix) == 0;
    }));
  }
  bool Has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
};

// The view and error log receive CP932 text, so expected UTF-8 strings are converted the same
// lossy way before comparing; Label and Msg add the event prefix.
std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }
std::string Label(std::string_view utf8) { return "label:" + Cp(utf8); }
std::string Msg(std::string_view utf8) { return "message:" + Cp(utf8); }

std::string RaceKey(int race) { return Key(test::SmallDay::kDate, "06", race); }

// An O1 record of a race as delivered (category 4), announced at hh:mm.
std::string DeliveredO1(int race, std::string_view hhmm) {
  std::string line = test::OddsRecord(1, RaceKey(race), hhmm);
  Put(line, 3, "4");
  return line;
}

// Nine races of 中山 loaded once, so the odds files exist as placeholders.
struct OddsDay {
  test::SmallDay small{9, 8};
  std::unique_ptr<DayData> day = NewDayData();
  FakeJvLink link;
  RecordingView view;
  // The fixed time 09:40:12 is the stamp that appears in every expected error-log line below.
  FixedClock clock{JapanTime{2006, 1, 15, 9, 40, 12}};
  // The log lives in the day's temp directory; the error test reads ErrorLog.txt from there to
  // compare it with the in-memory lines.
  ErrorLog log{small.dir.path()};

  // The files must be written before Load reads them into the day data.
  OddsDay() {
    small.Write();
    small.Load(*day);
  }
  OddsTargetDay Target() const { return OddsTargetOf(*day, small.data); }
  // Yields an empty vector when ReadLines has no value.
  std::vector<std::string> O1Lines() {
    return ReadLines(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO1"))
        .value_or(std::vector<std::string>{});
  }
};

// Each fetched race runs one cycle on the fake. JVRTOpen with "0B30" and the race key, then reads
// until the Code(0) end entry, then two JVClose calls.
TEST(OddsFetch, BatchFetchesEachKeyInOrderAndStoresTheSnapshots) {
  OddsDay d;
  // Race 2 twice (first snapshot, then a newer one), race 3 once.
  d.link.reads = {FakeJvLink::Record(DeliveredO1(2, "0940")), FakeJvLink::Code(0),
                  FakeJvLink::Record(DeliveredO1(3, "0940")), FakeJvLink::Code(0),
                  FakeJvLink::Record(DeliveredO1(2, "1505")), FakeJvLink::Code(0)};
  // Race 2 is requested twice, so the fake's queued reads are consumed in order, one Record plus
  // one Code(0) per key, and outcome.races counts the repeat as well (3).
  const std::vector<std::string> keys = {RaceKey(2), RaceKey(3), RaceKey(2)};
  OddsFetchOutcome outcome = RunOddsBatch(d.link, d.Target(), keys, d.log, d.clock, d.view);
  EXPECT_EQ(outcome.races, 3);
  EXPECT_TRUE(outcome.file_errors.empty());

  const std::vector<std::string> expected_calls = {
      "JVRTOpen 0B30 " + RaceKey(2), "JVRead", "JVRead", "JVClose", "JVClose",
      "JVRTOpen 0B30 " + RaceKey(3), "JVRead", "JVRead", "JVClose", "JVClose",
      "JVRTOpen 0B30 " + RaceKey(2), "JVRead", "JVRead", "JVClose", "JVClose"};
  EXPECT_EQ(d.link.calls, expected_calls);
  // Each race sets the status label to its progress text before the cycle and clears it with an
  // empty label after, so three races give six label events.
  const std::vector<std::string> expected_events = {
      Label("中山 2R ｵｯｽﾞ取得中"), "label:", Label("中山 3R ｵｯｽﾞ取得中"), "label:",
      Label("中山 2R ｵｯｽﾞ取得中"), "label:"};
  EXPECT_EQ(d.view.events, expected_events);
  EXPECT_TRUE(d.log.lines().empty());

  const std::vector<std::string> lines = d.O1Lines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2], DeliveredO1(2, "0940"));  // slot 1: line 2s, then 2s + 1
  EXPECT_EQ(lines[3], DeliveredO1(2, "1505"));
  EXPECT_EQ(lines[4], DeliveredO1(3, "0940"));
  EXPECT_TRUE(IsBlank(lines[5]));
}

TEST(OddsFetch, QuickOddsLabelsAndClosesTwice) {
  OddsDay d;
  d.link.reads = {FakeJvLink::Record(DeliveredO1(11, "1012")), FakeJvLink::Code(0)};
  d.day->RawRA[8].Assign(test::RaRecord(RaceKey(11), 8));  // a two-digit race number
  FetchQuickOdds(d.link, d.Target(), RaceKey(11), d.log, d.clock, d.view);
  EXPECT_EQ(d.link.Count("JVClose"), 2);
  // The quick-odds label has no space and no "R", unlike the batch label.
  const std::vector<std::string> expected = {Label("中山11オッズ取得中"), "label:"};
  EXPECT_EQ(d.view.events, expected);
  EXPECT_EQ(d.O1Lines()[16], DeliveredO1(11, "1012"));
}

TEST(OddsFetch, MainWindowErrorsGoToTheStatusLabelAndTheErrorLog) {
  struct Case {
    const char* name;
    bool quick;
    int rt_open;
    std::deque<FakeJvLink::Read> reads;
    std::deque<int> closes;
    std::string text;  // UTF-8
  } cases[] = {
      {"batch open", false, -301, {}, {}, "中山 4R:認証エラーが発生しました。(-301)"},
      {"quick open", true, -301, {}, {}, "中山 4R:ｵｯｽﾞ取得エラー：認証エラーが発生しました。(-301)"},
      {"batch read", false, 0, {FakeJvLink::Code(-503)}, {}, "ファイルが見つかりません。(-503)"},
      {"quick read", true, 0, {FakeJvLink::Code(-503)}, {}, "ファイルが見つかりません。(-503)"},
      {"batch close", false, 0, {}, {-201}, "(-201)"},
      {"quick close", true, 0, {}, {-201}, "(-201)"},
  };
  // Each case builds a fresh day, so the call list, view events and log start empty.
  for (const Case& c : cases) {
    OddsDay d;
    d.link.rt_open_result = c.rt_open;
    d.link.reads = c.reads;
    d.link.close_results = c.closes;
    OddsFetchOutcome outcome =
        c.quick ? FetchQuickOdds(d.link, d.Target(), RaceKey(4), d.log, d.clock, d.view)
                : RunOddsBatch(d.link, d.Target(), std::vector<std::string>{RaceKey(4)}, d.log,
                               d.clock, d.view);
    // Both commands close twice even when JVRTOpen fails. JVRead is called once when the open
    // succeeded and never when it failed.
    EXPECT_EQ(d.link.Count("JVClose"), 2) << c.name;
    EXPECT_EQ(d.link.Count("JVRead"), c.rt_open == 0 ? 1 : 0) << c.name;
    // Beep, the text in DLlabel, and the label cleared at the end.
    auto at = std::find(d.view.events.begin(), d.view.events.end(), Label(c.text));
    ASSERT_NE(at, d.view.events.end()) << c.name;
    EXPECT_EQ(*(at - 1), "beep") << c.name;
    EXPECT_EQ(d.view.events.back(), "label:") << c.name;
    EXPECT_EQ(d.view.Count("beep"), 1) << c.name;
    ASSERT_EQ(d.log.lines().size(), 1u) << c.name;
    // The log line is the error tag, the clock's hh:mm:ss and the same text as the label, and the
    // file on disk holds exactly the in-memory lines.
    EXPECT_EQ(d.log.lines()[0], Cp("【エラー】09:40:12：" + c.text)) << c.name;
    EXPECT_EQ(ReadLines(d.small.dir.path() / "ErrorLog.txt"), d.log.lines()) << c.name;
    // The outcome carries the JVRTOpen result through unchanged: 0 in the read and close cases.
    EXPECT_EQ(outcome.open_result, c.rt_open) << c.name;
  }
}

// With no race checked, the command only beeps and shows a message; it makes no JV-Link call and
// fetches zero races.
TEST(OddsFetch, ScheduleFetchNeedsACheckedRace) {
  OddsDay d;
  bool checked[9] = {};
  OddsFetchOutcome outcome = FetchCheckedRaces(d.link, d.Target(), checked, d.view);
  EXPECT_EQ(outcome.races, 0);
  EXPECT_TRUE(d.link.calls.empty());
  const std::vector<std::string> expected = {"beep",
                                             Msg("オッズ取得するレースをチェックしてください。")};
  EXPECT_EQ(d.view.events, expected);
}

TEST(OddsFetch, ScheduleFetchRunsTheCheckedRacesWithProgress) {
  OddsDay d;
  // Indexes 1 and 3 are races 2 and 4; the remaining elements are zero-initialized to false.
  bool checked[9] = {false, true, false, true};
  d.link.reads = {FakeJvLink::Record(DeliveredO1(2, "0940")), FakeJvLink::Code(0),
                  FakeJvLink::Record(DeliveredO1(4, "0940")), FakeJvLink::Code(0)};
  FetchCheckedRaces(d.link, d.Target(), checked, d.view);
  EXPECT_EQ(d.link.Count("JVRTOpen"), 2);
  EXPECT_EQ(d.link.calls[0], "JVRTOpen 0B30 " + RaceKey(2));
  // The schedule window closes once per race, where the batch and quick commands close twice.
  EXPECT_EQ(d.link.Count("JVClose"), 2);  // once per race here
  EXPECT_TRUE(d.view.Has("progress:" + Cp("データ読込み中:中山 4R")));
  // 11 = one bar at the start, nine per-item updates and the final full bar.
  EXPECT_EQ(d.view.Count("bar:"), 11);  // start, one per item, full
  const std::vector<std::string> tail = {"bar:100/100", "beep", Msg("データ作成が完了しました。")};
  EXPECT_EQ(std::vector<std::string>(d.view.events.end() - 3, d.view.events.end()), tail);
  EXPECT_EQ(d.O1Lines()[6], DeliveredO1(4, "0940"));
  EXPECT_TRUE(d.log.lines().empty());
}

// Schedule-window errors name the failing operation, show as beep plus message box, and touch
// neither the status label nor the error log.
TEST(OddsFetch, ScheduleErrorsAreMessageBoxes) {
  struct Case {
    const char* name;
    int rt_open;
    std::deque<FakeJvLink::Read> reads;
    std::deque<int> closes;
    std::string text;  // UTF-8
  } cases[] = {
      {"open", -301, {}, {}, "JVRTOpenエラー:認証エラーが発生しました。(-301)"},
      {"read", 0, {FakeJvLink::Code(-503)}, {}, "JVReadエラー:ファイルが見つかりません。(-503)"},
      {"close", 0, {}, {-201}, "JVCloseエラー:(-201)"},
  };
  for (const Case& c : cases) {
    OddsDay d;
    d.link.rt_open_result = c.rt_open;
    d.link.reads = c.reads;
    d.link.close_results = c.closes;
    bool checked[1] = {true};
    FetchCheckedRaces(d.link, d.Target(), checked, d.view);
    auto at = std::find(d.view.events.begin(), d.view.events.end(), Msg(c.text));
    ASSERT_NE(at, d.view.events.end()) << c.name;
    EXPECT_EQ(*(at - 1), "beep") << c.name;
    EXPECT_EQ(d.view.Count("label:"), 0) << c.name;
    EXPECT_TRUE(d.log.lines().empty()) << c.name;
    // Even when the open fails, this window closes exactly once.
    EXPECT_EQ(d.link.Count("JVClose"), 1) << c.name;
  }
}

// The odds files 1 to 5 are deleted after loading; the fetch must then create none of them and
// report no file error.
TEST(OddsFetch, MissingOddsFilesReceiveNothingAndReportNothing) {
  test::SmallDay small(9, 8);
  small.Write();  // never loaded: no odds files
  std::unique_ptr<DayData> day = NewDayData();
  small.Load(*day);
  for (int k = 1; k <= 5; ++k)
    std::filesystem::remove(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO" + std::to_string(k)));
  FakeJvLink link;
  link.reads = {FakeJvLink::Record(DeliveredO1(2, "0940")), FakeJvLink::Code(0)};
  RecordingView view;
  FixedClock clock{JapanTime{2006, 1, 15, 9, 40, 0}};
  ErrorLog log{small.dir.path()};
  OddsFetchOutcome outcome = RunOddsBatch(link, OddsTargetOf(*day, small.data),
                                          std::vector<std::string>{RaceKey(2)}, log, clock, view);
  EXPECT_TRUE(outcome.file_errors.empty());
  EXPECT_FALSE(std::filesystem::exists(small.data / PathFromUtf8(test::SmallDay::kEntryUtf8 + ".jvO1")));
  EXPECT_TRUE(log.lines().empty());
}

TEST(OddsFetch, ScheduleGridRows) {
  test::SmallDay small(9, 8);
  // 18 blank 960-character lines, with slot 1's two snapshots stamped 09:41 and 14:41, so the
  // acquired columns can be read back.
  small.odds_lines[1].assign(18, std::string(960, ' '));
  small.odds_lines[1][2] = DeliveredO1(2, "0941");
  small.odds_lines[1][3] = DeliveredO1(2, "1441");
  small.Write();
  std::unique_ptr<DayData> day = NewDayData();
  small.Load(*day);
  EXPECT_EQ(OddsScheduleHeaders()[4], Cp("2回目時刻"));
  // Row 1 is race 2, posted at 15:00. The planned times are the default 09:40 and 20 minutes
  // before post (14:40), and the acquired times come from the stored records' hh:mm.
  const std::vector<OddsScheduleRow> rows = OddsScheduleRows(*day, day->LoadedSlotCount);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[1].race, Cp("中山 1回 1日 2R"));
  EXPECT_EQ(rows[1].post_time, "15:00");
  EXPECT_EQ(rows[1].first_planned, "09:40");
  EXPECT_EQ(rows[1].first_acquired, "09:41");
  EXPECT_EQ(rows[1].second_planned, "14:40");
  EXPECT_EQ(rows[1].second_acquired, "14:41");
  EXPECT_EQ(rows[0].first_acquired, "");  // no snapshot yet
  EXPECT_EQ(rows[0].second_acquired, "");
}

// Outside a load, RequestReload runs the callback at once.
TEST(DayReloadGate, ReloadsAtOnceOrOnceAfterTheRunningLoad) {
  std::vector<std::string> events;
  DayReloadGate gate([&] { events.push_back("reload"); });
  gate.RequestReload();
  EXPECT_EQ(events, std::vector<std::string>{"reload"});

  events.clear();
  // During a load, reload requests and idle tasks are held. The two requests collapse into one
  // reload, and LoadEnded runs the tasks in queue order before that reload.
  gate.LoadStarted();
  gate.RequestReload();
  gate.WhenIdle([&] { events.push_back("task 1"); });
  gate.RequestReload();
  gate.WhenIdle([&] { events.push_back("task 2"); });
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(gate.reload_pending());
  gate.LoadEnded();
  const std::vector<std::string> expected = {"task 1", "task 2", "reload"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(gate.reload_pending());
  EXPECT_FALSE(gate.loading());
}

// The gate's own reload counts as a load. A task queued inside it runs only after it ends ("reload
// 1" is pushed after WhenIdle returns), and that task's RequestReload then produces a second
// reload.
TEST(DayReloadGate, TheGatesOwnReloadCountsAsALoad) {
  std::vector<std::string> events;
  DayReloadGate* self = nullptr;
  int reloads = 0;
  DayReloadGate gate([&] {
    ++reloads;
    EXPECT_TRUE(self->loading());
    // A timer tick inside the reload: its work waits for the reload to end.
    if (reloads == 1) self->WhenIdle([&] {
      events.push_back("task");
      self->RequestReload();
    });
    events.push_back("reload " + std::to_string(reloads));
  });
  // The callback dereferences self, so it has to be set before the first RequestReload.
  self = &gate;
  gate.RequestReload();
  const std::vector<std::string> expected = {"reload 1", "task", "reload 2"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(gate.loading());
}

// Odds files whose writes fail as on a full disk (through the atomic writer's watcher); other
// files (the error log) are written.
int OddsFilesFail(AtomicWriteStep step, const std::filesystem::path& target, std::string_view) {
  // Only the Writing step of files whose extension starts with ".jvO" fails with ENOSPC. The error
  // log and every other file write normally.
  const std::string ext = target.extension().string();
  return step == AtomicWriteStep::Writing && ext.rfind(".jvO", 0) == 0 ? ENOSPC : 0;
}

// The watcher is installed on construction and the previous one is restored on destruction. The
// block scope therefore limits the failures to the command's run.
struct FullDiskForOddsFiles {
  AtomicWriteWatcher previous = SetAtomicWriteWatcher(&OddsFilesFail);
  ~FullDiskForOddsFiles() { SetAtomicWriteWatcher(previous); }
};

// Each command reports the first odds file it could not write once, where it reports its
// JV-Link errors, and the file keeps its snapshots.
TEST(OddsWriteFailure, EachCommandReportsTheFirstFileOnceWhereItReportsErrors) {
  // Reads are queued for races 2 and 4; the quick-odds case consumes only race 2's pair.
  struct Fetch : OddsDay {
    Fetch() {
      link.reads = {FakeJvLink::Record(DeliveredO1(2, "0940")), FakeJvLink::Code(0),
                    FakeJvLink::Record(DeliveredO1(4, "0940")), FakeJvLink::Code(0)};
    }
  };
  struct Case {
    const char* name;
    std::function<OddsFetchOutcome(Fetch&)> run;
    const char* reported_as;  // "message:" (schedule window) or "label:" (main window)
    bool logged;
  } cases[] = {
      {"schedule window",
       [](Fetch& f) {
         const bool checked[4] = {false, true, false, true};
         return FetchCheckedRaces(f.link, f.Target(), checked, f.view);
       },
       "message:", false},
      {"automatic batch",
       [](Fetch& f) {
         const std::vector<std::string> keys = {RaceKey(2), RaceKey(4)};
         return RunOddsBatch(f.link, f.Target(), keys, f.log, f.clock, f.view);
       },
       "label:", true},
      {"quick odds",
       [](Fetch& f) {
         return FetchQuickOdds(f.link, f.Target(), RaceKey(2), f.log, f.clock, f.view);
       },
       "label:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fetch f;
    const std::string o1 = test::SmallDay::kEntryUtf8 + ".jvO1";
    // The bytes before the run are compared at the end: a failed write leaves the file as it was.
    const std::optional<std::string> before = ReadFileBytes(f.small.data / PathFromUtf8(o1));
    OddsFetchOutcome outcome;
    {
      FullDiskForOddsFiles full_disk;
      outcome = c.run(f);
    }
    ASSERT_FALSE(outcome.file_errors.empty());
    // The expected report is the target's UTF-8 path followed by the ENOSPC text.
    const std::string first = "cannot write " + Utf8Path(f.small.data / PathFromUtf8(o1)) +
                              ": No space left on device";
    EXPECT_EQ(outcome.file_errors.front(), first);
    const std::string report = c.reported_as + Utf8ToCp932Lossy(first);
    const auto at = std::find(f.view.events.begin(), f.view.events.end(), report);
    ASSERT_NE(at, f.view.events.end());
    EXPECT_EQ(*(at - 1), "beep");
    // Both races fail to write, yet exactly one event mentions the failure.
    EXPECT_EQ(std::count_if(f.view.events.begin(), f.view.events.end(),
                            [](const std::string& e) { return e.find("cannot") != e.npos; }),
              1);
    // Only the main-window commands (batch and quick) log the failure; the schedule window shows
    // it only as a message box.
    ASSERT_EQ(f.log.lines().size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(f.log.lines()[0], Utf8ToCp932Lossy("【エラー】09:40:12：") + Utf8ToCp932Lossy(first));
    }
    EXPECT_EQ(ReadFileBytes(f.small.data / PathFromUtf8(o1)), before);
  }
}

}  // namespace
}  // namespace torvane
