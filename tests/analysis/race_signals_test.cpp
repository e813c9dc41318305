// The race signals of a race with a second snapshot: axis horse and basic bets, attention races
// with their ★ and ※ lines, signal horses, the MR and long-shot signals and the reliability values.
#include "analysis/race_signals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_race_fixture.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "shell/signal_horse_list.h"

namespace torvane {
namespace {

using test::AnalysisRace;
using Row = std::vector<std::string>;

// Copies a CP932 view into a string for comparisons.
std::string Text(std::string_view cp932) { return std::string(cp932); }

// Body rows of a basic-bet table.
std::vector<Row> Bets(const RaceModel& model, const char* grid) {
  const Grid& g = model.grids.at(grid);
  // Drops the header row.
  return std::vector<Row>(g.begin() + 1, g.end());
}

// Row a bet table shows when it has no bet: an empty count and two full-width spaces.
const Row kPlaceholder = {"", Text(CP932("　")), Text(CP932("　"))};

void SetUmarenOz(AnalysisRace& race, int x, int y, double odds) {
  // Sorts the pair first, so either argument order writes the same second-snapshot quinella cell.
  race.r.UmarenOz[2][UmarenIndexOf(std::min(x, y), std::max(x, y))] = odds;
}

// ---- axis horse and basic bets --------------------------------------------------------------

// Eight horses; horse 3 is the strong favourite (place 1.1, win 1.8, shares 44.4) with the largest
// 馬連20 of 7.
AnalysisRace AxisRace() {
  AnalysisRace race(8, 2);
  race.Ranked(2, 1, 5.0, 2.5, 3);
  race.Ranked(2, 3, 1.8, 1.1, 1);
  race.Withdrawn(2, 8);
  // Indexed by horse, index 0 unused; horse 3 has the largest count, 7, and horses 6 and 8 have 0.
  const int u20[] = {0, 6, 5, 7, 3, 2, 0, 1, 0};
  for (int h = 1; h <= 8; ++h) race.a.Umaren20[2][h] = u20[h];
  SetUmarenOz(race, 1, 3, 8.0);
  SetUmarenOz(race, 2, 3, 5.5);
  SetUmarenOz(race, 3, 4, 12.0);
  SetUmarenOz(race, 3, 5, 30.0);
  SetUmarenOz(race, 3, 6, 4.0);
  SetUmarenOz(race, 3, 7, 6.0);
  return race;
}

// The first cell is the pair's place in odds order; the expected rows split the partners by count:
// 6 in StringGrid11, 5 and 3 in StringGrid13, 2 and 1 in StringGrid12.
TEST(RaceSignals, PartnersOfTheAxisGoToTheTableOfTheirTopTwentyCount) {
  AnalysisRace race = AxisRace();
  race.Run();
  EXPECT_EQ(race.Label("jikuLabel"),
            Text(CP932(" 3番　HORSE03(単勝: 1番人気/馬連: 1番人気)")));
  // In odds order: 2-3 5.5 (5), 3-7 6.0 (1), 1-3 8.0 (6), 3-4 12.0 (3), 3-5 30.0 (2); horse 6
  // (馬連20 0) and the withdrawn horse 8 are no partners.
  EXPECT_EQ(Bets(race.model, "StringGrid11"), (std::vector<Row>{{"3", " 1- 3", "    8.0"}}));
  EXPECT_EQ(Bets(race.model, "StringGrid13"),
            (std::vector<Row>{{"1", " 2- 3", "    5.5"}, {"4", " 3- 4", "   12.0"}}));
  EXPECT_EQ(Bets(race.model, "StringGrid12"),
            (std::vector<Row>{{"2", " 3- 7", "    6.0"}, {"5", " 3- 5", "   30.0"}}));
}

// Each case stops horse 3 from being the axis; the fallback takes the smallest Tanrendoai, horse 5
// at -4.0 before horse 2 at -1.0. A tie at -4.0 goes to horse 6 at 6.5 over horse 5 at 7.0, and
// with no Tanrendoai at all the lowest win odds, horse 3 at 1.8, wins.
TEST(RaceSignals, AxisFallsBackToTheSmallestTanrendoai) {
  const struct {
    const char* name;
    void (*change)(AnalysisRace&);
    const char* axis_line;
  } cases[] = {
      {"candidate one below the largest 馬連20",
       [](AnalysisRace& r) { r.a.Umaren20[2][7] = 8; },
       " 5番　HORSE05(単勝: 5番人気/馬連: 5番人気)"},
      {"no candidate: place odds 1.5",
       [](AnalysisRace& r) { r.r.FukuOzLow[2][3] = 1.5; },
       " 5番　HORSE05(単勝: 5番人気/馬連: 5番人気)"},
      {"the candidate has no partner",
       [](AnalysisRace& r) {
         for (int h : {1, 2, 4, 5, 7}) r.a.Umaren20[2][h] = 0;
       },
       " 5番　HORSE05(単勝: 5番人気/馬連: 5番人気)"},
      {"equal Tanrendoai: the lower win odds",
       [](AnalysisRace& r) {
         // Horse 7 at 8 now exceeds horse 3's 7, so horse 3 no longer has the largest count.
         r.a.Umaren20[2][7] = 8;
         r.a.Tanrendoai[2][6] = -4.0;
         r.r.TanOz[2][6] = 6.5;
       },
       " 6番　HORSE06(単勝: 6番人気/馬連: 6番人気)"},
      {"no Tanrendoai computed: the lowest win odds",
       [](AnalysisRace& r) {
         r.a.Umaren20[2][7] = 8;
         for (int h = 1; h <= 7; ++h) r.a.Tanrendoai[2][h] = kNoTanrendoai;
       },
       " 3番　HORSE03(単勝: 1番人気/馬連: 1番人気)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisRace race = AxisRace();
    race.a.Tanrendoai[2][5] = -4.0;  // win odds 7.0
    race.a.Tanrendoai[2][2] = -1.0;
    c.change(race);
    race.Run();
    EXPECT_EQ(race.Label("jikuLabel"), Utf8ToCp932Lossy(c.axis_line));
  }
}

// With horse 5 as axis, the pairs without odds (0.0) take places 1 and 2, ahead of 5-7 at 9.0.
TEST(RaceSignals, FallbackAxisGetsItsOwnPartners) {
  AnalysisRace race = AxisRace();
  race.a.Umaren20[2][7] = 8;
  race.a.Tanrendoai[2][5] = -4.0;
  SetUmarenOz(race, 5, 7, 9.0);
  SetUmarenOz(race, 1, 5, 40.0);
  race.Run();
  const std::vector<Row> none = {kPlaceholder};
  // Partners of 5: 3-5 30.0 (7), 5-7 9.0 (8), 1-5 40.0 (6), 2-5 0.0 (5), 4-5 0.0 (3).
  EXPECT_EQ(Bets(race.model, "StringGrid11"),
            (std::vector<Row>{{"3", " 5- 7", "    9.0"}, {"4", " 3- 5", "   30.0"},
                              {"5", " 1- 5", "   40.0"}}));
  EXPECT_EQ(Bets(race.model, "StringGrid13"),
            (std::vector<Row>{{"1", " 2- 5", "    0.0"}, {"2", " 4- 5", "    0.0"}}));
  // No partner of horse 5 has a count of 1 or 2 (horse 6 has 0, horse 8 is withdrawn), so only the
  // placeholder row remains.
  EXPECT_EQ(Bets(race.model, "StringGrid12"), none);
}

// With UmarenBasis off, the pair odds come from WakuOz; the three pairs with no bracket odds rank
// first as 0.0, so 1-3 at 3.3 is fourth and 2-3 at 7.7 fifth.
TEST(RaceSignals, BracketBasisTakesThePairOddsFromTheBracketQuinella) {
  AnalysisRace race = AxisRace();
  race.a.UmarenBasis = false;
  race.r.WakuOz[2][WakuIndexOf(2, 3)] = 7.7;
  race.r.WakuOz[2][WakuIndexOf(1, 3)] = 3.3;
  race.Run();
  // 3-4, 3-5 and 3-7 have no bracket odds (0.0) and come first.
  EXPECT_EQ(Bets(race.model, "StringGrid11"), (std::vector<Row>{{"4", " 1- 3", "    3.3"}}));
  EXPECT_EQ(Bets(race.model, "StringGrid13"),
            (std::vector<Row>{{"1", " 3- 4", "    0.0"}, {"5", " 2- 3", "    7.7"}}));
}

// ---- attention races ------------------------------------------------------------------------

// Ten horses, all ranked; first- and second-snapshot win odds per horse.
struct Attention {
  // Ten win odds per snapshot, horse h at index h - 1.
  std::vector<double> t1, t2;
};

// Only the win odds of both snapshots are overwritten.
AnalysisRace AttentionRace(const Attention& odds) {
  AnalysisRace race(10, 2);
  for (int h = 1; h <= 10; ++h) {
    race.r.TanOz[1][h] = odds.t1[static_cast<size_t>(h - 1)];
    race.r.TanOz[2][h] = odds.t2[static_cast<size_t>(h - 1)];
  }
  return race;
}

// A = 5 horses at 9.9 or less in the morning (1 to 5), B = 5 drifting by 0.5 or more (1, 3 to 6);
// horse 1 (4.0 to 5.0) is the one provisional mark.
const Attention kFires = {{4.0, 3.0, 6.0, 8.0, 9.5, 12, 15, 20, 30, 50},
                          {5.0, 2.8, 7.0, 9.0, 10.0, 12.5, 15, 20, 30, 50}};

// A 6 still fires and A 7 does not; setting horse 6's second odds to 12.0 removes its drift and
// leaves B at 4. Without a firing, column 2 of horse 1 shows two spaces when a provisional mark
// exists and is empty when none does.
TEST(RaceSignals, AttentionRaceOne) {
  const struct {
    const char* name;
    void (*change)(Attention&);
    bool fires;
    const char* mark1;  // column 2 of horse 1
  } cases[] = {
      {"A 5, B 5", [](Attention&) {}, true, "★"},
      {"A 6", [](Attention& o) { o.t1[6] = o.t2[6] = 9.0; }, true, "★"},
      {"A 7",
       [](Attention& o) {
         o.t1[6] = o.t2[6] = 9.0;
         o.t1[7] = o.t2[7] = 9.9;
       },
       false, "  "},
      {"B 4", [](Attention& o) { o.t2[5] = 12.0; }, false, "  "},
      {"no provisional mark", [](Attention& o) { o.t2[0] = 4.9; }, false, ""},
      {"horse 4 without morning odds counts in A and B",
       [](Attention& o) { o.t1[3] = -1.0; }, true, "★"},
      {"horse 1 without morning odds is never marked",
       [](Attention& o) { o.t1[0] = -2.0; }, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Attention odds = kFires;
    c.change(odds);
    AnalysisRace race = AttentionRace(odds);
    race.Run();
    // The label and horse 1's line appear only when the signal fires.
    EXPECT_EQ(race.Label("StaticText8"), c.fires ? Text(CP932("注目レース１")) : "");
    EXPECT_EQ(race.Cell("StringGrid10", 1, 2), Utf8ToCp932Lossy(c.mark1));
    EXPECT_EQ(race.Label("Label1656"), c.fires ? Text(CP932(" 1番 HORSE01  (単勝 1番人気)")) : "");
    // No horse but horse 1 is ever marked in column 2.
    for (int h = 2; h <= 10; ++h) EXPECT_EQ(race.Cell("StringGrid10", h, 2), "") << h;
  }
}

// The cases: one horse at 1.9 low place odds fires; two such horses fire nothing; a withdrawn
// place field (-1.0) is not counted; a lone horse that is also the ★ horse gets no ※ and the label
// stays race one.
TEST(RaceSignals, AttentionRaceTwo) {
  const struct {
    const char* name;
    std::vector<std::pair<int, double>> place_odds;  // (horse, second-snapshot low place odds)
    int note;                                         // horse marked ※, 0 for none
    const char* label;
  } cases[] = {
      {"one horse at 1.9", {{6, 1.9}}, 6, "注目レース２"},
      {"two horses", {{6, 1.9}, {7, 1.2}}, 0, ""},
      {"a withdrawn place field does not count", {{6, 1.4}, {7, -1.0}}, 6, "注目レース２"},
      {"the only one is the ★ horse", {{1, 1.9}}, 0, "注目レース１"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Attention odds = kFires;
    // Horse 6's second odds of 12.0 drop B to 4, so race one fires only in the ★-horse case.
    if (c.label != std::string("注目レース１")) odds.t2[5] = 12.0;  // no 注目レース１
    AnalysisRace race = AttentionRace(odds);
    for (auto [h, f] : c.place_odds) race.r.FukuOzLow[2][h] = f;
    race.Run();
    EXPECT_EQ(race.Label("StaticText8"), Utf8ToCp932Lossy(c.label));
    for (int h = 1; h <= 10; ++h)
      EXPECT_EQ(race.Cell("StringGrid10", h, 2) == CP932("※"), h == c.note) << h;
    // Expected line: two-wide number, name, then the win popularity, which for the horse the
    // fixture marks equals its number.
    EXPECT_EQ(race.Label("Label1658"),
              c.note ? Text(Format("%2d", c.note)) + Text(CP932("番 ")) +
                           Format("HORSE%02d  ", c.note) + Text(CP932("(単勝")) +
                           Format("%2d", c.note) + Text(CP932("番人気)"))
                     : "");
  }
}

// When both fire the label names race two, while ★, ※ and both horse lines all stay.
TEST(RaceSignals, BothAttentionRacesShowTheSecond) {
  AnalysisRace race = AttentionRace(kFires);
  race.r.FukuOzLow[2][9] = 1.5;
  race.Run();
  EXPECT_EQ(race.Label("StaticText8"), CP932("注目レース２"));
  EXPECT_EQ(race.Cell("StringGrid10", 1, 2), CP932("★"));
  EXPECT_EQ(race.Cell("StringGrid10", 9, 2), CP932("※"));
  EXPECT_NE(race.Label("Label1656"), "");
  EXPECT_EQ(race.Label("Label1658"), CP932(" 9番 HORSE09  (単勝 9番人気)"));
}

// ---- signal horses --------------------------------------------------------------------------

TEST(RaceSignals, SignalHorsesAreMatchedByTrimmedName) {
  // Horse 4 is listed but withdrawn, so no hit; surrounding spaces are trimmed on both sides,
  // while full-width and lowercase spellings do not match.
  AnalysisRace race(6, 2);
  race.Withdrawn(2, 4);
  race.r.HorseName[5] = "  HORSE05";
  SignalHorseList list;
  list.Add("HORSE02");
  list.Add("HORSE05  ");
  list.Add("HORSE04");
  list.Add(Utf8ToCp932Lossy("ＨＯＲＳＥ０３"));
  list.Add("horse06");
  race.Run(&list);
  const std::vector<std::string> want = {"", "hit", "", "hit", "hit", ""};
  // Column 14 holds "hit" for a matched horse.
  for (int h = 1; h <= 6; ++h) EXPECT_EQ(race.Cell("StringGrid10", h, 14), want[h - 1]) << h;

  AnalysisRace without(3, 2);
  // Without a list no cell is marked.
  without.Run(nullptr);
  EXPECT_EQ(without.Cell("StringGrid10", 2, 14), "");
}

// ---- MR signal ------------------------------------------------------------------------------

TEST(RaceSignals, MrSignalNeedsAGapOfSevenBelowTheSecondHorse) {
  // Counts sorted high to low; the pair fires when the second exceeds the third by 7: 14 vs 7
  // fires, 13 vs 7 does not, 9, 9 vs 2 gives 2-4, and 14, 8 vs 1 gives 2-3 with the numbers
  // sorted.
  const struct {
    std::vector<int> u20;  // horses 1..n
    const char* pair;
  } cases[] = {
      {{15, 14, 7, 0, 1, 2}, " 1- 2"},
      {{15, 13, 7, 0, 1, 2}, ""},
      {{2, 9, 0, 9, 1}, " 2- 4"},      // equal counts: the higher numbers are last
      {{1, 8, 14, 0}, " 2- 3"},
      {{12, 1}, ""},                   // fewer than three horses
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.u20.size());
    AnalysisRace race(n, 2);
    for (int h = 1; h <= n; ++h) race.a.Umaren20[2][h] = c.u20[static_cast<size_t>(h - 1)];
    race.Run();
    EXPECT_EQ(race.Label("StaticText12"), c.pair) << c.pair;
    // StaticText11 is filled exactly when a pair is shown.
    EXPECT_EQ(race.Label("StaticText11").empty(), *c.pair == '\0');
  }
}

TEST(RaceSignals, MrSignalSkipsHorsesWithoutFigures) {
  AnalysisRace race(5, 2);
  const int u20[] = {0, 15, 14, 6, 0, 5};
  for (int h = 1; h <= 5; ++h) race.a.Umaren20[2][h] = u20[h];
  race.Withdrawn(2, 2);
  // Had horse 2 counted, the keys 15, 14, 6 would leave a gap of 8 and fire; without it 6 vs 5
  // leaves 1.
  race.a.Umaren20[2][2] = 14;  // counted from its quinella odds, but no win odds: no cell
  race.Run();  // the keys are 15, 6, 5 and 0
  EXPECT_EQ(race.Label("StaticText12"), "");
}

// ---- long-shot signals ----------------------------------------------------------------------

// Eight horses with 馬連20 5 each: no 穴Ａ candidate, no rank change, Tanrendoai 0.
AnalysisRace LongShotRace() {
  // All counts equal, so the base case marks nothing.
  AnalysisRace race(8, 2);
  for (int h = 1; h <= 8; ++h) race.a.Umaren20[2][h] = 5;
  return race;
}

// Horses whose column 2 of StringGrid14 shows ◎, in horse order.
std::vector<int> Marked(const AnalysisRace& race) {
  std::vector<int> out;
  for (int h = 1; h <= race.n; ++h)
    if (race.Cell("StringGrid14", h, 2) == CP932("◎")) out.push_back(h);
  return out;
}

TEST(RaceSignals, LongShotSignals) {
  const std::string kA = Text(CP932("穴Ａシグナル出現>>穴シグナルタブも参考にして買い目を考慮してください。"));
  const std::string kB = Text(CP932("穴Ｂシグナル出現>>穴シグナルタブも参考にして買い目を考慮してください。"));
  const std::string kC =
      Text(CP932("穴Ｃシグナルサイン出現>>穴シグナルタブも参考にして買い目を考慮してください。"));
  const struct {
    const char* name;
    void (*change)(AnalysisRace&);
    std::vector<int> marked;
    const std::string* message;
  } cases[] = {
      {"nothing", [](AnalysisRace&) {}, {}, nullptr},
      {"穴Ａ: the one popular horse rarely in the top twenty",
       [](AnalysisRace& r) { r.a.Umaren20[2][3] = 2; }, {3}, &kA},
      {"穴Ａ needs win rank 4 or better",
       [](AnalysisRace& r) { r.a.Umaren20[2][5] = 0; }, {}, nullptr},
      {"two 穴Ａ candidates: 穴Ｂ is tried, pass 1 marks one and pass 2 does not run",
       [](AnalysisRace& r) {
         // Horses 3 and 4 both fall to 1, so 穴Ａ has two candidates.
         r.a.Umaren20[2][3] = r.a.Umaren20[2][4] = 1;
         r.a.TanNinki[1][6] = 12;
         r.a.FukuNinki[1][8] = 14;
       },
       {6}, &kB},
      {"穴Ｂ pass 2 when pass 1 marks none",
       [](AnalysisRace& r) { r.a.FukuNinki[1][7] = 14; }, {7}, &kB},
      {"穴Ｂ pass 3", [](AnalysisRace& r) { r.a.UmarenTokuhyoNinki[1][2] = 8; }, {2}, &kB},
      {"穴Ｂ pass 1 marks two: no pass 2, on to 穴Ｃ",
       [](AnalysisRace& r) {
         r.a.TanNinki[1][6] = r.a.TanNinki[1][7] = 13;
         r.a.FukuNinki[1][8] = 14;
       },
       {}, nullptr},
      {"穴Ｃ: the largest first-snapshot Tanrendoai of the less popular",
       [](AnalysisRace& r) {
         // Horse 5's 3.44 is the largest among the candidates, since horse 2 ranks second on win
         // odds in the morning and is skipped.
         r.a.Tanrendoai[1][5] = 3.44;
         r.a.Tanrendoai[1][6] = 3.2;
         r.a.Tanrendoai[1][2] = 5.0;  // win rank 2 in the morning: not a candidate
       },
       {5}, &kC},
      {"穴Ｃ compares one decimal: two marks, no message",
       [](AnalysisRace& r) {
         // All three show as 3.4 at one decimal, so the expected marks are horses 2, 5 and 7 and
         // no message.
         r.a.Tanrendoai[1][5] = 3.44;
         r.a.Tanrendoai[1][7] = 3.41;
         r.a.Tanrendoai[1][2] = 3.38;  // not a candidate, but equal as shown
       },
       {2, 5, 7}, nullptr},
      {"穴Ｃ below 3.0 or never computed",
       [](AnalysisRace& r) {
         // 2.96 is not marked although it shows as 3.0 at one decimal, and kNoTanrendoai is
         // skipped.
         r.a.Tanrendoai[1][5] = 2.96;
         r.a.Tanrendoai[1][6] = kNoTanrendoai;
       },
       {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisRace race = LongShotRace();
    c.change(race);
    race.Run();
    EXPECT_EQ(Marked(race), c.marked);
    EXPECT_EQ(race.Label("StaticText13"), c.message ? *c.message : "");
    // Without marks, column 4 stays empty for every horse.
    if (c.marked.empty()) {
      for (int h = 1; h <= 8; ++h) EXPECT_EQ(race.Cell("StringGrid14", h, 4), "") << h;
    }
  }
}

TEST(RaceSignals, LongShotAxisShowsThePairOddsOfEveryOtherHorse) {
  AnalysisRace race = LongShotRace();
  race.a.Tanrendoai[1][5] = 3.44;
  race.a.Tanrendoai[1][7] = 3.41;  // two 穴Ｃ marks: the higher number is the axis
  SetUmarenOz(race, 1, 7, 12.3);
  SetUmarenOz(race, 7, 8, 1234.5);
  SetUmarenOz(race, 2, 7, -1.0);
  race.Run();
  // Column 4 holds each horse's pair odds with axis horse 7, seven wide with one decimal and a
  // trailing space; unset pairs show 0.0, -1.0 is shown as is, and the axis row is empty.
  const std::vector<std::string> want = {"   12.3 ", "   -1.0 ", "    0.0 ", "    0.0 ",
                                         "    0.0 ", "    0.0 ", "",         " 1234.5 "};
  for (int h = 1; h <= 8; ++h) EXPECT_EQ(race.Cell("StringGrid14", h, 4), want[h - 1]) << h;
}

// ---- reliability ----------------------------------------------------------------------------

TEST(RaceSignals, ReliabilityCountsTheHorsesAboveTenPercent) {
  // The value is the share of horses not above 10: three win shares above leave 15/18 = 83.3, and
  // one quinella share of 10.1 leaves 17/18 = 94.4; exactly 10.0 does not count as above.
  AnalysisRace race(18, 2);
  for (int h = 1; h <= 18; ++h) {
    race.a.TanTokuhyo[2][h] = h <= 3 ? 20.0 : 4.0;
    race.a.UmarenTokuhyo[2][h] = 10.0;  // not above 10
  }
  race.a.UmarenTokuhyo[2][9] = 10.1;
  race.Run();
  EXPECT_EQ(race.Label("StaticText19"), "83.3");
  EXPECT_EQ(race.Label("StaticText20"), "94.4");
}

}  // namespace
}  // namespace torvane
