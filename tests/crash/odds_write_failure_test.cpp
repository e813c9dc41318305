// Odds fetches whose odds files cannot be written (a full disk, through the atomic writer's
// watcher): each command reports the first such file once, where it reports its JV-Link errors,
// and the files keep their snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "acquire/odds_fetch.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::FakeJvLink;

// Writes of odds files fail as on a full disk; others (the error log) succeed.
int OddsFilesFail(AtomicWriteStep step, const fs::path& target, std::string_view) {
  // Fails only the Writing step of targets whose extension starts with ".jvO" (the day's odds
  // files), returning ENOSPC; every other step and file gets 0, so the error log can still be
  // written and checked.
  const std::string ext = target.extension().string();
  return step == AtomicWriteStep::Writing && ext.rfind(".jvO", 0) == 0 ? ENOSPC : 0;
}

// The watcher is installed when the scope is built and the previous one put back when it ends, so
// the full disk lasts only for the command and not for the checks that read files afterwards.
struct WatcherScope {
  AtomicWriteWatcher previous = SetAtomicWriteWatcher(&OddsFilesFail);
  ~WatcherScope() { SetAtomicWriteWatcher(previous); }
};

// Keeps every callback as a prefixed string in call order, so the test can find the report, look
// at the event just before it and count the failure messages.
struct RecordingView : OddsFetchView {
  std::vector<std::string> events;
  void Beep() override { events.push_back("beep"); }
  void Message(std::string_view t) override { events.push_back("message:" + std::string(t)); }
  void StatusLabel(std::string_view t) override { events.push_back("label:" + std::string(t)); }
};

std::string RaceKey(int race) { return test::Key(test::SmallDay::kDate, "06", race); }

std::string DeliveredO1(int race) {
  std::string line = test::OddsRecord(1, RaceKey(race), "0940");
  test::Put(line, 3, "4");
  return line;
}

TEST(OddsWriteFailure, EachCommandReportsTheFirstFileOnceWhereItReportsErrors) {
  struct Fetch {
    test::SmallDay small{9, 8};
    std::unique_ptr<DayData> day = NewDayData();
    FakeJvLink link;
    RecordingView view;
    FixedClock clock{JapanTime{2006, 1, 15, 9, 40, 12}};
    ErrorLog log{small.dir.path()};
    Fetch() {
      small.Write();
      small.Load(*day);  // the odds files exist as placeholders
      // The link delivers an O1 record for race 2 and then one for race 4, each followed by code
      // 0.
      link.reads = {FakeJvLink::Record(DeliveredO1(2)), FakeJvLink::Code(0),
                    FakeJvLink::Record(DeliveredO1(4)), FakeJvLink::Code(0)};
    }
    OddsTargetDay Target() const { return OddsTargetOf(*day, small.data); }
  };
  struct Case {
    const char* name;
    std::function<OddsFetchOutcome(Fetch&)> run;
    const char* reported_as;  // "message:" (schedule window) or "label:" (main window)
    bool logged;
  } cases[] = {
      {"schedule window",
       [](Fetch& f) {
         // Indices 1 and 3 pick races 2 and 4, the races the link delivers.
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
    // A fresh Fetch for each case, so the link's reads, the view's events and the log start empty.
    Fetch f;
    const std::string o1 = test::SmallDay::kEntryUtf8 + ".jvO1";
    // Compared at the end: a failed write must leave the O1 file's bytes exactly as they were, or
    // absent if they were absent.
    const std::optional<std::string> before = ReadFileBytes(f.small.data / o1);
    OddsFetchOutcome outcome;
    {
      WatcherScope full_disk;
      outcome = c.run(f);
    }
    ASSERT_FALSE(outcome.file_errors.empty());
    // Built from the target path and the system's text for ENOSPC.
    const std::string first = "cannot write " + (f.small.data / o1).string() +
                              ": No space left on device";
    EXPECT_EQ(outcome.file_errors.front(), first);
    const std::string report = c.reported_as + Utf8ToCp932Lossy(first);
    const auto at = std::find(f.view.events.begin(), f.view.events.end(), report);
    ASSERT_NE(at, f.view.events.end());
    EXPECT_EQ(*(at - 1), "beep");
    // Both races' records go to the same O1 file, yet only one event may mention "cannot".
    EXPECT_EQ(std::count_if(f.view.events.begin(), f.view.events.end(),
                            [](const std::string& e) { return e.find("cannot") != e.npos; }),
              1);
    // The schedule window logs nothing; the other two commands log one line stamped with the
    // clock's 09:40:12.
    ASSERT_EQ(f.log.lines().size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(f.log.lines()[0], Utf8ToCp932Lossy("【エラー】09:40:12：") + Utf8ToCp932Lossy(first));
    }
    EXPECT_EQ(ReadFileBytes(f.small.data / o1), before);
  }
}

}  // namespace
}  // namespace torvane
