// Each signal's tickets read from races of the golden days whose views are known
// (tests/data/golden/*/expected): the tables, labels, marks and lists the window shows.
#include "backtest/signal_tickets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "pipeline/race_pipeline.h"
#include "racing/cp932.h"
#include "shell/signal_horse_list.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

// A golden day loaded and one of its races selected as a fresh window does (position 0 first).
class SelectedGoldenRace {
 public:
  SelectedGoldenRace(const std::string& golden, const char* entry_utf8, std::string_view key,
                     const SignalHorseList* horses = nullptr)
      : day_(NewDayData()) {
    test::CopyTree(test::TestDataDir() / "golden" / golden / "Data", dir_.path() / "Data");
    const DayLoadResult r = LoadDay(*day_, deriver_, dir_.path() / "Data",
                                    Utf8ToCp932Lossy(entry_utf8), LoadSettings{}, "");
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded);
    PipelineSettings settings;
    settings.signal_horses = horses;
    pipeline_ = std::make_unique<RacePipeline>(*day_, model_, settings);
    const int races = static_cast<int>(r.race_list.size());
    for (int s = 0; s < races; ++s)
      if (day_->Slots[s].RaceKey.view() == key) slot_ = s;
    EXPECT_GE(slot_, 0) << key;
    pipeline_->SelectRace(0, races);
    pipeline_->SelectRace(slot_, races);
  }

  // "win 18", "quinella  6-15", … in the reader's order.
  std::vector<std::string> Tickets(SignalId signal) const {
    std::vector<std::string> out;
    for (const Ticket& t : SignalTickets(signal, model_, pipeline_->Context()))
      out.push_back(std::string(BetTypeId(t.bet)) + " " + TicketLabel(t));
    return out;
  }

 private:
  test::TempDir dir_;
  std::unique_ptr<DayData> day_;
  Deriver deriver_;
  RaceModel model_;
  std::unique_ptr<RacePipeline> pipeline_;
  int slot_ = -1;
};

using Labels = std::vector<std::string>;

TEST(SignalTicketsTest, TheSignalsOfKnownRaces) {
  const SelectedGoldenRace hakodate2("2015-06-07", "2015年06月07日", "2015060702030402");
  const SelectedGoldenRace hakodate1("2015-06-07", "2015年06月07日", "2015060702030401");
  const SelectedGoldenRace niigata3("2015-06-07", "2015年06月07日", "2015060704010703");
  const SelectedGoldenRace niigata4_2004("2004-03-14", "2004年03月14日", "2004031404050304");
  struct Case {
    const SelectedGoldenRace& race;
    SignalId signal;
    Labels tickets;
  } cases[] = {
      // 函館 2R (expected/slot01): 注目レース１ with ★ on 18, no 本命 row, one 中穴 row.
      {hakodate2, SignalId::Honmei, {}},
      {hakodate2, SignalId::Chuana, {"quinella  6-15"}},
      {hakodate2,
       SignalId::Ana,
       {"quinella  4- 6", "quinella  6-18", "quinella  6- 8", "quinella  6- 7", "quinella  6-14",
        "quinella  6-10", "quinella  6-13", "quinella  6-16", "quinella  6-17", "quinella  6-12",
        "quinella  1- 6", "quinella  6- 9", "quinella  6-11", "quinella  5- 6", "quinella  2- 6"}},
      {hakodate2, SignalId::Chumoku1, {"win 18", "place 18"}},
      {hakodate2, SignalId::Chumoku2, {}},
      {hakodate2, SignalId::ASignal, {"win  6", "place  6"}},
      {hakodate2, SignalId::XSignal, {"win 11", "place 11"}},
      {hakodate2, SignalId::Tf, {"win  6", "place  6"}},
      {hakodate2, SignalId::Mr, {}},
      {hakodate2, SignalId::AnaA, {}},
      {hakodate2, SignalId::MyHorse, {}},
      {hakodate2, SignalId::FavWin, {"win  6"}},  // the axis line: 単勝 1番人気
      // 函館 1R: 穴Ｂ and 注目レース２ on horse 8, two 本命 rows.
      {hakodate1, SignalId::AnaB, {"win  8", "place  8"}},
      {hakodate1, SignalId::AnaA, {}},
      {hakodate1, SignalId::Chumoku2, {"win  8", "place  8"}},
      {hakodate1, SignalId::Honmei, {"quinella  5- 8", "quinella  5- 7"}},
      // 新潟 3R: the MR pair.
      {niigata3, SignalId::Mr, {"quinella  5- 9"}},
      // 2004 新潟 4R: 穴Ａ on horse 5.
      {niigata4_2004, SignalId::AnaA, {"win  5", "place  5"}},
      {niigata4_2004, SignalId::AnaC, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.race.Tickets(c.signal), c.tickets) << SignalIdText(c.signal);

  // The trio simulation's 50 tickets, cheapest first (expected/slot01 StringGrid15).
  const Labels trio = hakodate2.Tickets(SignalId::Trio);
  ASSERT_EQ(trio.size(), 50u);
  EXPECT_EQ(trio[0], "trio  6-10-18");
  EXPECT_EQ(trio[1], "trio  4- 6-13");
}

TEST(SignalTicketsTest, MySignalHorsesMarkedHit) {
  SignalHorseList horses;
  horses.Add(Utf8ToCp932Lossy("セダチペニタンゴエ"));  // horse 18 of 函館 2R
  const SelectedGoldenRace race("2015-06-07", "2015年06月07日", "2015060702030402", &horses);
  EXPECT_EQ(race.Tickets(SignalId::MyHorse), (Labels{"win 18", "place 18"}));
}

// The backtest selects races with SelectRaceForSignals, in any order: every signal of every race
// of the golden days reads the same as after SelectRace in a window that selected position 0
// first.
TEST(SignalTicketsTest, SelectingForTheSignalsChangesNothingTheyRead) {
  SignalHorseList horses;
  horses.Add(Utf8ToCp932Lossy("セダチペニタンゴエ"));
  for (const auto& [golden, entry] :
       {std::pair{"2015-06-07", "2015年06月07日"}, std::pair{"2004-03-14", "2004年03月14日"}}) {
    test::TempDir dir;
    test::CopyTree(test::TestDataDir() / "golden" / golden / "Data", dir.path() / "Data");
    auto day = NewDayData();
    Deriver deriver;
    const DayLoadResult r =
        LoadDay(*day, deriver, dir.path() / "Data", Utf8ToCp932Lossy(entry), LoadSettings{}, "");
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded);
    const int races = static_cast<int>(r.race_list.size());
    PipelineSettings settings;
    settings.signal_horses = &horses;
    RaceModel backtest_model;
    RacePipeline backtest(*day, backtest_model, settings);
    for (int slot = races - 1; slot >= 0; --slot) {  // another order than the window's
      RaceModel window_model;
      RacePipeline window(*day, window_model, settings);
      window.SelectRace(0, races);
      window.SelectRace(slot, races);
      backtest.SelectRaceForSignals(slot, races);
      for (SignalId signal : kAllSignals)
        EXPECT_EQ(SignalTickets(signal, backtest_model, backtest.Context()),
                  SignalTickets(signal, window_model, window.Context()))
            << entry << " slot " << slot << " " << SignalIdText(signal);
    }
  }
}

}  // namespace
}  // namespace torvane
