// Odds timing: which races are due at a minute, the 40-second ticks over a race day (each planned
// fetch exactly once), the busy guard and the hold-back during a load, the checks of the manual
// and the automatic command, quick odds, and the time settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "acquire/odds_timing.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

using test::FakeJvLink;
using test::Key;
using test::Put;

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }
std::string RaceKey(int race) { return Key(test::SmallDay::kDate, "06", race); }

struct CommandView : OddsCommandView {
  std::vector<std::string> events;
  std::function<void()> on_messages;
  void Beep() override { events.push_back("beep"); }
  void Message(std::string_view t) override { events.push_back("message:" + std::string(t)); }
  void AutoCheck(bool c) override { events.push_back(c ? "check" : "uncheck"); }
  void OddsTimer(bool r) override { events.push_back(r ? "timer on" : "timer off"); }
  void ManualButtonEnabled(bool e) override { events.push_back(e ? "manual on" : "manual off"); }
  void ProcessMessages() override {
    if (on_messages) on_messages();
  }
};

// Nine races at 中山 on 2006-01-15: race 1 posted at 10:00, race 2 at 15:25, the rest at 15:00;
// loaded with the default times (first 09:40, second 20 minutes before post).
struct TimingDay {
  test::SmallDay small{9, 8};
  std::unique_ptr<DayData> day = NewDayData();
  FakeJvLink link;
  CommandView view;
  FixedClock clock{JapanTime{2006, 1, 15, 9, 0, 0}};
  ErrorLog log{small.dir.path()};
  int reloads = 0;
  DayReloadGate gate{[this] { ++reloads; }};
  bool day_loaded = true;
  int current_slot = 0;
  OddsAcquisition odds{link, clock, log, gate, view, [this] {
                         LoadedDayInfo info;
                         if (!day_loaded) return info;
                         info.day = day.get();
                         info.data_dir = small.data;
                         info.day_entry = small.Entry();
                         info.current_slot = current_slot;
                         return info;
                       }};

  explicit TimingDay(std::function<void(test::SmallDay&)> reshape = {}) {
    Put(small.ra_lines[0], ra::kPostTime, "1000");
    Put(small.ra_lines[1], ra::kPostTime, "1525");
    if (reshape) reshape(small);
    small.Write();
    small.Load(*day);
  }
  void At(int hour, int minute, int second = 0) {
    clock.Set(JapanTime{2006, 1, 15, hour, minute, second});
  }
  // Race keys of the JVRTOpen calls.
  std::vector<std::string> Opened() const {
    std::vector<std::string> keys;
    for (const std::string& call : link.calls)
      if (call.rfind("JVRTOpen 0B30 ", 0) == 0) keys.push_back(call.substr(14));
    return keys;
  }
};

TEST(OddsTiming, PlannedTimesOfTheDay) {
  TimingDay d;
  EXPECT_EQ(d.day->Slots[0].GetTime1, "0940");
  EXPECT_EQ(d.day->Slots[0].GetTime2, "0941");  // post 10:00 minus 20 is not after 09:40
  EXPECT_EQ(d.day->Slots[1].GetTime2, "1505");
  EXPECT_EQ(d.day->Slots[2].GetTime2, "1440");
}

TEST(OddsTiming, MinuteOfDay) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0940", 580}, {"0000", 0}, {"2359", 1439}, {" 0940 ", 580}, {"2400", std::nullopt},
      {"0960", std::nullopt}, {"940", std::nullopt}, {"    ", std::nullopt}, {"09:4", std::nullopt},
  };
  for (const auto& [text, minute] : cases) EXPECT_EQ(MinuteOfDay(text), minute) << text;
}

TEST(OddsTiming, DueRacesOverMinutes) {
  TimingDay d;
  DoneFlags first_done;
  first_done.first.fill(true);
  DoneFlags race3_second_done;
  race3_second_done.second[2] = true;
  std::vector<std::pair<int, int>> all_first;
  for (int s = 0; s < 9; ++s) all_first.emplace_back(s, 1);
  auto with = [](std::vector<std::pair<int, int>> a, std::vector<std::pair<int, int>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* from;
    const char* to;
    const DoneFlags* done;
    std::vector<std::pair<int, int>> due;  // slot, snapshot
  } cases[] = {
      {"0939", "0939", nullptr, {}},
      {"0940", "0940", nullptr, all_first},
      {"0940", "0940", &first_done, {}},
      {"0941", "0941", nullptr, {{0, 2}}},
      {"0941", "0941", &first_done, {{0, 2}}},
      {"1440", "1440", nullptr, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
      {"1440", "1440", &race3_second_done, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
      {"1505", "1505", nullptr, {{1, 2}}},
      {"1506", "2359", nullptr, {}},
      // Minutes that passed unlooked at: in order of planned minute, then slot.
      {"0900", "0945", nullptr, with(all_first, {{0, 2}})},
      {"0941", "1505", nullptr,
       {{0, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {1, 2}}},
      {"0941", "1505", &race3_second_done,
       {{0, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {1, 2}}},
      {"0945", "0940", nullptr, {}},  // an empty range
  };
  for (const Case& c : cases) {
    const DoneFlags none;
    const int from = *MinuteOfDay(c.from), to = *MinuteOfDay(c.to);
    const std::string name = std::string(c.from) + "-" + c.to;
    std::vector<DueRace> due = DueRaces(*d.day, from, to, c.done ? *c.done : none);
    std::vector<std::pair<int, int>> got;
    for (const DueRace& r : due) {
      got.emplace_back(r.slot, r.snapshot);
      EXPECT_EQ(r.race_key, RaceKey(r.slot + 1)) << name;
      EXPECT_EQ(r.post, r.slot == 0 ? 600 : r.slot == 1 ? 925 : 900) << name;
    }
    EXPECT_EQ(got, c.due) << name;
    DoneFlags marked = c.done ? *c.done : none;
    MarkStarted(marked, due);
    EXPECT_TRUE(DueRaces(*d.day, from, to, marked).empty()) << name;
  }
  // Empty slots' blank times are never due.
  EXPECT_EQ(DueRaces(*d.day, 0, 24 * 60 - 1, DoneFlags{}).size(), 18u);
}

TEST(OddsTiming, TicksOverTheDayFetchEachPlannedSnapshotOnce) {
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  std::map<std::string, std::vector<std::string>> opened_at;  // race key -> hh:mm of its fetches
  for (int t = 9 * 3600; t <= 16 * 3600; t += 40) {
    d.At(t / 3600, t / 60 % 60, t % 60);
    const size_t before = d.link.calls.size();
    d.odds.Tick();
    for (size_t i = before; i < d.link.calls.size(); ++i)
      if (d.link.calls[i].rfind("JVRTOpen", 0) == 0)
        opened_at[d.link.calls[i].substr(14)].push_back(FormatHhnn(d.clock.Now()));
  }
  ASSERT_EQ(opened_at.size(), 9u);
  EXPECT_EQ(opened_at[RaceKey(1)], (std::vector<std::string>{"0940", "0941"}));
  EXPECT_EQ(opened_at[RaceKey(2)], (std::vector<std::string>{"0940", "1505"}));
  for (int race = 3; race <= 9; ++race)
    EXPECT_EQ(opened_at[RaceKey(race)], (std::vector<std::string>{"0940", "1440"})) << race;
  // One batch per planned minute that has races: 09:40 (all nine in slot order), 09:41, 14:40,
  // 15:05; each ends in a reload.
  const std::vector<std::string> opened = d.Opened();
  ASSERT_EQ(opened.size(), 18u);
  for (int race = 1; race <= 9; ++race) EXPECT_EQ(opened[race - 1], RaceKey(race));
  EXPECT_EQ(d.reloads, 4);
  EXPECT_EQ(d.link.Count("JVClose"), 2 * 18);
}

TEST(OddsTiming, TicksDoNothingUnlessSwitchedOnForTodaysDay) {
  struct Case {
    const char* name;
    bool automatic;
    bool day_loaded;
    int day;  // of the clock in January 2006
  } cases[] = {
      {"switched off", false, true, 15},
      {"no day loaded", true, false, 15},
      {"after midnight", true, true, 16},
  };
  for (const Case& c : cases) {
    TimingDay d;
    if (c.automatic) {
      ASSERT_TRUE(d.odds.SetAutomatic(true));
    }
    d.day_loaded = c.day_loaded;
    d.clock.Set(JapanTime{2006, 1, c.day, 9, 40, 5});
    d.odds.Tick();
    EXPECT_TRUE(d.link.calls.empty()) << c.name;
    EXPECT_EQ(d.reloads, 0) << c.name;
  }
}

TEST(OddsTiming, AFailedFetchIsNotRetried) {
  TimingDay d;
  d.link.rt_open_result = -301;
  d.At(9, 41, 0);
  ASSERT_TRUE(d.odds.SetAutomatic(true));  // after the first snapshots' minute: not due
  d.At(9, 41, 1);
  d.odds.Tick();
  d.At(9, 41, 41);
  d.odds.Tick();
  EXPECT_EQ(d.Opened(), std::vector<std::string>{RaceKey(1)});
  EXPECT_TRUE(d.odds.done().second[0]);
  ASSERT_EQ(d.log.lines().size(), 1u);
  EXPECT_EQ(d.log.lines()[0], Cp("【エラー】09:41:01：中山 1R:認証エラーが発生しました。(-301)"));
}

TEST(OddsTiming, SwitchingOffAndOnAgainClearsTheFlags) {
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.At(9, 40, 10);
  d.odds.Tick();
  EXPECT_EQ(d.Opened().size(), 9u);
  EXPECT_FALSE(d.odds.SetAutomatic(false));
  d.odds.Tick();  // the timer is off
  EXPECT_EQ(d.Opened().size(), 9u);
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.At(9, 40, 50);
  d.odds.Tick();
  EXPECT_EQ(d.Opened().size(), 18u);
}

TEST(OddsTiming, ATickDuringABatchStartsNoSecondBatchButItsMinuteIsFetchedAfter) {
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  // The 09:40 batch of nine races takes long: the clock passes 09:41 and 09:42 inside it.
  int ticks_inside = 0;
  d.view.on_messages = [&] {
    if (d.odds.busy() && ticks_inside < 2 && d.Opened().size() == 5) {
      ++ticks_inside;
      d.At(9, 40 + ticks_inside, 30);
      d.odds.Tick();
    }
  };
  d.At(9, 40, 20);
  d.odds.Tick();
  EXPECT_EQ(ticks_inside, 2);
  // No cycle was opened inside another: every JVRTOpen follows the previous race's two closes.
  std::vector<std::string> expected_calls;
  for (int race = 1; race <= 9; ++race)
    for (const char* call : {"JVRTOpen", "JVRead", "JVClose", "JVClose"})
      expected_calls.push_back(call);
  expected_calls.insert(expected_calls.end(), {"JVRTOpen", "JVRead", "JVClose", "JVClose"});
  std::vector<std::string> calls;
  for (const std::string& call : d.link.calls) calls.push_back(call.substr(0, call.find(' ')));
  EXPECT_EQ(calls, expected_calls);
  // Race 1's second snapshot (09:41) came in a batch of its own after the first, and each batch
  // ended in a reload.
  EXPECT_EQ(d.Opened().back(), RaceKey(1));
  EXPECT_TRUE(d.odds.done().second[0]);
  EXPECT_EQ(d.reloads, 2);
  EXPECT_FALSE(d.odds.busy());
  EXPECT_FALSE(d.odds.look_pending());
}

TEST(OddsTiming, TicksDuringALoadAreHeldBackUntilItEnds) {
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.gate.LoadStarted();
  d.At(9, 40, 30);
  d.odds.Tick();
  d.At(9, 41, 10);
  d.odds.Tick();
  d.At(9, 41, 50);
  d.odds.Tick();
  EXPECT_TRUE(d.link.calls.empty());
  EXPECT_TRUE(d.odds.look_pending());
  EXPECT_EQ(d.reloads, 0);
  d.At(9, 42, 5);
  d.gate.LoadEnded();
  // Both minutes in one batch: the nine first snapshots, then race 1's second; one reload.
  std::vector<std::string> expected;
  for (int race = 1; race <= 9; ++race) expected.push_back(RaceKey(race));
  expected.push_back(RaceKey(1));
  EXPECT_EQ(d.Opened(), expected);
  EXPECT_EQ(d.reloads, 1);
  EXPECT_FALSE(d.odds.look_pending());
}

// Fetches that take their time, as a real batch of many races does: each JVRTOpen moves the clock
// on by 30 seconds. Race 1 (post 10:00) and race 2 (post 10:02) have their second snapshots
// planned at 09:41 and 09:42, inside the morning batch; race 9 is posted at 09:44, before its
// turn in that batch comes.
TEST(OddsTiming, SnapshotsWhoseMinutesPassInABatchAreTakenLateUnlessTheRaceHasStarted) {
  TimingDay d([](test::SmallDay& day) {
    Put(day.ra_lines[1], ra::kPostTime, "1002");
    Put(day.ra_lines[8], ra::kPostTime, "0944");
  });
  ASSERT_EQ(d.day->Slots[1].GetTime2, "0942");
  ASSERT_EQ(d.day->Slots[8].GetTime2, "0925");  // before switching on: never due
  d.At(9, 39, 50);
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  std::map<std::string, std::vector<std::string>> opened_at;  // race key -> hh:mm:ss of its fetches
  d.link.on_rt_open = [&] {
    opened_at[d.link.calls.back().substr(14)].push_back(FormatTimeOfDay(d.clock.Now()));
    d.clock.Set(JapanTimeFromUnixSeconds(ToUnixSeconds(d.clock.Now()) + 30));
  };
  // Ticks every 40 seconds from 09:40 to 16:00; a tick that comes while time has moved past it is
  // delivered late, once, as a window timer's.
  for (std::int64_t t = ToUnixSeconds(JapanTime{2006, 1, 15, 9, 40, 0});
       t <= ToUnixSeconds(JapanTime{2006, 1, 15, 16, 0, 0}); t += 40) {
    if (ToUnixSeconds(d.clock.Now()) < t) d.clock.Set(JapanTimeFromUnixSeconds(t));
    d.odds.Tick();
  }
  // The morning batch (09:40:00-09:44:00) fetched races 1-8; race 9 had started at its turn.
  // Right after it, races 1 and 2's second snapshots, 3 and 2 minutes late.
  EXPECT_EQ(opened_at[RaceKey(1)], (std::vector<std::string>{"09:40:00", "09:44:00"}));
  EXPECT_EQ(opened_at[RaceKey(2)], (std::vector<std::string>{"09:40:30", "09:44:30"}));
  EXPECT_EQ(opened_at[RaceKey(8)][0], "09:43:30");
  EXPECT_EQ(opened_at[RaceKey(8)].size(), 2u);
  EXPECT_EQ(opened_at[RaceKey(8)][1], "14:42:30");  // last of the 14:40 batch: on time
  EXPECT_EQ(opened_at.count(RaceKey(9)), 0u);
  EXPECT_TRUE(d.odds.done().first[8]);
  const std::vector<std::string> expected_log = {
      Cp("【エラー】09:44:00：中山 9R 1回目ｵｯｽﾞ 取得できず（予定09:40、発走09:44を過ぎました）"),
      Cp("【通知】09:44:00：中山 1R 2回目ｵｯｽﾞ 3分遅れで取得（予定09:41）"),
      Cp("【通知】09:44:30：中山 2R 2回目ｵｯｽﾞ 2分遅れで取得（予定09:42）"),
  };
  EXPECT_EQ(d.log.lines(), expected_log);
  // The one beep announced the missed snapshot.
  EXPECT_EQ(std::count(d.view.events.begin(), d.view.events.end(), "beep"), 1);
}

TEST(OddsTiming, APlannedMinuteWithoutATickIsFetchedAtTheNextOne) {
  // The machine slept from 09:39 to 09:43: the first snapshots come at the first tick after it,
  // race 1's second one (09:41) with them; each is noted as late.
  TimingDay d;
  d.At(9, 39, 0);
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.odds.Tick();
  EXPECT_TRUE(d.link.calls.empty());
  d.At(9, 43, 10);
  d.odds.Tick();
  std::vector<std::string> expected;
  for (int race = 1; race <= 9; ++race) expected.push_back(RaceKey(race));
  expected.push_back(RaceKey(1));
  EXPECT_EQ(d.Opened(), expected);
  ASSERT_EQ(d.log.lines().size(), 10u);
  EXPECT_EQ(d.log.lines()[0], Cp("【通知】09:43:10：中山 1R 1回目ｵｯｽﾞ 3分遅れで取得（予定09:40）"));
  EXPECT_EQ(d.log.lines()[9], Cp("【通知】09:43:10：中山 1R 2回目ｵｯｽﾞ 2分遅れで取得（予定09:41）"));
  // Asleep until 10:01: race 1 (post 10:00) has started, both its snapshots are missed.
  TimingDay slept;
  slept.At(9, 39, 0);
  ASSERT_TRUE(slept.odds.SetAutomatic(true));
  slept.At(10, 1, 0);
  slept.odds.Tick();
  EXPECT_EQ(slept.Opened().size(), 8u);
  EXPECT_EQ(slept.Opened().front(), RaceKey(2));
  ASSERT_GE(slept.log.lines().size(), 2u);
  EXPECT_EQ(slept.log.lines()[0],
            Cp("【エラー】10:01:00：中山 1R 1回目ｵｯｽﾞ 取得できず（予定09:40、発走10:00を過ぎました）"));
  EXPECT_EQ(slept.log.lines()[1],
            Cp("【エラー】10:01:00：中山 1R 2回目ｵｯｽﾞ 取得できず（予定09:41、発走10:00を過ぎました）"));
  // Before the switch-on minute nothing is due: switching on at 14:41 fetches no morning race.
  TimingDay later;
  later.At(14, 41, 0);
  ASSERT_TRUE(later.odds.SetAutomatic(true));
  later.odds.Tick();
  EXPECT_TRUE(later.link.calls.empty());
}

TEST(OddsTiming, SwitchingOnChecksTheDay) {
  const std::string kStale = "出走表データが最新でありません。JVデータ取得ボタンよりデータを取得してから"
                             "オッズを取得してください。";
  struct Case {
    const char* name;
    bool day_loaded;
    int clock_day;
    int stale_slot;   // SE record of horse 3 of this slot has category "1"; -1 none
    std::string message;  // UTF-8; empty: switched on
  } cases[] = {
      {"no day", false, 15, -1, "ﾃﾞｰﾀを読み込んでください。"},
      {"yesterday's day", true, 16, -1, "本日のﾃﾞｰﾀを読み込んでください。"},
      {"an early card", true, 15, 8, kStale},
      {"today's final cards", true, 15, -1, ""},
  };
  for (const Case& c : cases) {
    TimingDay d;
    d.day_loaded = c.day_loaded;
    d.clock.Set(JapanTime{2006, 1, c.clock_day, 8, 0, 0});
    if (c.stale_slot >= 0) d.day->RawSE[c.stale_slot][3].bytes[2] = '1';
    const bool on = d.odds.SetAutomatic(true);
    EXPECT_EQ(on, c.message.empty()) << c.name;
    EXPECT_EQ(d.odds.automatic(), on) << c.name;
    const std::vector<std::string> expected =
        on ? std::vector<std::string>{"check", "timer on", "manual off"}
           : std::vector<std::string>{"beep", "message:" + Cp(c.message), "uncheck"};
    EXPECT_EQ(d.view.events, expected) << c.name;
  }
  // Switching off always stops the timer, even with another day loaded by then.
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.view.events.clear();
  d.clock.Set(JapanTime{2006, 1, 17, 8, 0, 0});
  EXPECT_FALSE(d.odds.SetAutomatic(false));
  EXPECT_EQ(d.view.events, (std::vector<std::string>{"uncheck", "timer off", "manual on"}));
}

TEST(OddsTiming, ManualFetchAcceptsTodayUpToSevenDaysBack) {
  struct Case {
    const char* name;
    bool day_loaded;
    JapanTime today;
    bool stale_ra;
    std::string message;  // UTF-8; empty: the schedule window opens
  } cases[] = {
      {"no day", false, {2006, 1, 15, 9, 0, 0}, false, "ﾃﾞｰﾀを読み込んでください。"},
      {"today", true, {2006, 1, 15, 9, 0, 0}, false, ""},
      {"7 days back", true, {2006, 1, 22, 23, 59, 59}, false, ""},
      {"8 days back", true, {2006, 1, 23, 0, 0, 0}, false,
       "本日または直近日のﾃﾞｰﾀを読み込んでください。"},
      {"in the future", true, {2006, 1, 14, 23, 0, 0}, false,
       "本日または直近日のﾃﾞｰﾀを読み込んでください。"},
      {"early race card", true, {2006, 1, 15, 9, 0, 0}, true,
       "出走表データが最新でありません。JVデータ取得ボタンよりデータを取得してからオッズを取得してください。"},
  };
  for (const Case& c : cases) {
    TimingDay d;
    d.day_loaded = c.day_loaded;
    d.clock.Set(c.today);
    if (c.stale_ra) d.day->RawRA[4].bytes[2] = '1';
    EXPECT_EQ(d.odds.ManualFetchAllowed(), c.message.empty()) << c.name;
    if (!c.message.empty()) {
      ASSERT_GE(d.view.events.size(), 2u) << c.name;
      EXPECT_EQ(d.view.events[0], "beep") << c.name;
      EXPECT_EQ(d.view.events[1], "message:" + Cp(c.message)) << c.name;
    }
  }
}

TEST(OddsTiming, DaysSinceDayEntry) {
  const JapanTime today{2006, 3, 1, 12, 0, 0};
  EXPECT_EQ(DaysSinceDayEntry(Cp("2006年02月28日"), today), 1);
  EXPECT_EQ(DaysSinceDayEntry(Cp("2005年12月31日"), today), 60);
  EXPECT_EQ(DaysSinceDayEntry(Cp("2006年03月02日"), today), -1);
  EXPECT_EQ(DaysSinceDayEntry(Cp("2006年02月29日"), today), std::nullopt);
  EXPECT_EQ(DaysSinceDayEntry("", today), std::nullopt);
}

TEST(OddsTiming, QuickOddsOfTheSelectedRace) {
  TimingDay d;
  d.current_slot = -1;
  d.odds.QuickOdds();
  d.current_slot = 20;  // an empty slot: no race key
  d.odds.QuickOdds();
  EXPECT_TRUE(d.link.calls.empty());
  EXPECT_EQ(d.reloads, 0);
  d.current_slot = 3;
  d.odds.QuickOdds();
  EXPECT_EQ(d.Opened(), std::vector<std::string>{RaceKey(4)});
  EXPECT_EQ(d.link.Count("JVClose"), 2);
  EXPECT_EQ(d.reloads, 1);
  EXPECT_FALSE(d.odds.busy());
}

TEST(OddsTiming, ATickDuringQuickOddsWaitsForIt) {
  TimingDay d;
  ASSERT_TRUE(d.odds.SetAutomatic(true));
  d.At(9, 40, 0);
  d.current_slot = 3;
  bool ticked = false;
  d.view.on_messages = [&] {
    if (!ticked && d.odds.busy()) {
      ticked = true;
      d.odds.Tick();
    }
  };
  d.odds.QuickOdds();
  EXPECT_TRUE(ticked);
  ASSERT_EQ(d.Opened().size(), 10u);  // the quick odds, then the 09:40 batch
  EXPECT_EQ(d.Opened()[0], RaceKey(4));
  EXPECT_EQ(d.link.calls[1].substr(0, 6), "JVRead");
  EXPECT_EQ(d.reloads, 2);
}

TEST(OddsTiming, TimeSettingsWindow) {
  struct Case {
    const char* name;
    std::vector<std::pair<const IntegerSetting*, int>> stored;
    TimeSettingsForm expected;
  } cases[] = {
      {"defaults", {}, {9, 40, 20, 15}},
      {"10:30", {{&kTimeFirst, 1030}, {&kTimeSecond, 60}, {&kTimeAutoRdataGet, 59}},
       {10, 30, 60, 59}},
      {"below the ranges", {{&kTimeFirst, 5}, {&kTimeSecond, 0}, {&kTimeAutoRdataGet, 4}},
       {9, 5, 1, 5}},
      {"above the ranges", {{&kTimeFirst, 1275}, {&kTimeSecond, 61}, {&kTimeAutoRdataGet, 60}},
       {10, 59, 60, 59}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    SettingsFile settings(dir.path() / "torvane.ini");
    for (const auto& [setting, value] : c.stored) ASSERT_TRUE(Write(settings, *setting, value));
    const TimeSettingsForm form = ReadTimeSettings(settings);
    EXPECT_EQ(form.first_hour, c.expected.first_hour) << c.name;
    EXPECT_EQ(form.first_minute, c.expected.first_minute) << c.name;
    EXPECT_EQ(form.second_minutes, c.expected.second_minutes) << c.name;
    EXPECT_EQ(form.results_interval, c.expected.results_interval) << c.name;
  }
  test::TempDir dir;
  SettingsFile settings(dir.path() / "torvane.ini");
  ASSERT_TRUE(WriteTimeSettings(settings, {10, 5, 30, 10}));
  EXPECT_EQ(Read(settings, kTimeFirst), 1005);
  EXPECT_EQ(Read(settings, kTimeSecond), 30);
  EXPECT_EQ(Read(settings, kTimeAutoRdataGet), 10);
  ASSERT_TRUE(WriteTimeSettings(settings, {8, 70, 0, 99}));  // kept within the ranges
  EXPECT_EQ(Read(settings, kTimeFirst), 959);
  EXPECT_EQ(Read(settings, kTimeSecond), 1);
  EXPECT_EQ(Read(settings, kTimeAutoRdataGet), 59);
}

}  // namespace
}  // namespace torvane
