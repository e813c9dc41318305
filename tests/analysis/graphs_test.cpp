// The graphs step: per-horse series in win-popularity order of the working snapshot, the odds
// bands of the quinella combinations and their top 20, the popularity-change tab with its
// distribution and 本命指数, and the vote-share chart with its button.
#include "analysis/graphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/popularity_change.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/day_data.h"

namespace torvane {
namespace {

// A race of n horses whose derived figures are written directly. By default horse h holds win,
// place and share rank h in every present snapshot, with win odds 2 + h.
struct Race {
  // Race writes derived figures straight into slot 0's RaceSlot and RaceAnalysis without any
  // derivation, so each test sets exactly the ranks, odds and shares it needs. Run calls
  // RunGraphsStep on the race model with a context for slot 0 and the year 2026. The helpers read
  // chart series back by name as lists of labels and values, and read text families by name. Other
  // tests call HonmeiIndex on a bare ChangeDistribution, and FillVoteShareChart directly with a
  // chosen snapshot.
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& r = day->Slots[0];
  RaceAnalysis& a = day->Analysis[0];
  RaceModel model;

  Race(int horses, int snapshots) {
    r.RacePresent = true;
    r.HorseCount = Format("%02d", horses);
    // Races use the quinella basis unless a test turns it off.
    a.UmarenBasis = true;
    for (int h = 1; h <= horses; ++h) {
      r.Umaban[h] = Format("%02d", h);
      r.Wakuban[h] = Format("%d", h);
      r.HorseName[h] = Format("HORSE%02d", h);
    }
    for (int s = 1; s <= snapshots; ++s) {
      // Every odds kind is marked present in each snapshot that is written.
      for (int k = kO1; k <= kO5; ++k) r.OzPresent[k][s] = true;
      for (int h = 1; h <= horses; ++h) Horse(s, h, h, 2.0 + h);
    }
  }
  // Gives horse h the same rank in the win, place and share orders of snapshot s and puts h at
  // that rank in the win and place position lists. The place odds are half the win odds and the
  // shares are 80 divided by the win odds, plus 1 for the quinella share. Tanrendoai and
  // JikuumaTekisei take the fixed values -1 and 2.
  void Horse(int s, int h, int rank, double tan) {
    r.TanOz[s][h] = tan;
    r.FukuOzLow[s][h] = tan / 2;
    a.TanNinki[s][h] = a.FukuNinki[s][h] = a.UmarenTokuhyoNinki[s][h] = rank;
    a.TanNinkiJun[s][rank] = a.FukuNinkiJun[s][rank] = h;
    a.TanTokuhyo[s][h] = 80.0 / tan;
    a.UmarenTokuhyo[s][h] = 80.0 / tan + 1.0;
    a.Tanrendoai[s][h] = -1.0;
    a.JikuumaTekisei[s][h] = 2.0;
  }
  RaceContext Context() const { return RaceContext{*day, 0, nullptr, 2026}; }
  void Run() { RunGraphsStep(model, Context()); }

  // at throws if the step never created the series.
  const ChartSeries& Series(const char* name) const { return model.charts.at(name); }
  std::vector<std::string> Labels(const char* name) const {
    std::vector<std::string> out;
    for (const auto& p : Series(name).points) out.push_back(p.first);
    return out;
  }
  std::vector<double> Values(const char* name) const {
    std::vector<double> out;
    for (const auto& p : Series(name).points) out.push_back(p.second);
    return out;
  }
  const std::vector<std::string>& Family(const char* name) const { return model.families.at(name); }
};

using Labels = std::vector<std::string>;
using Values = std::vector<double>;

// These are every series the graphs step fills, and each must exist after a run.
const char* const kAllSeries[] = {
    "BarSeries1", "BarSeries2", "BarSeries3", "BarSeries4", "BarSeries5", "BarSeries6",
    "BarSeries7", "BarSeries8", "BarSeries9", "BarSeries10", "BarSeries11", "BarSeries12",
    "PieSeries1", "PieSeries2", "Series1", "Series2", "Series3", "Series4", "Series5",
    "Series6", "Series7", "PointSeries1", "PointSeries2", "PointSeries3", "PointSeries4"};

// These are the series drawn from snapshot 2, and they stay empty when only snapshot 1 is present.
const char* const kSecondSnapshotSeries[] = {"BarSeries2", "BarSeries4", "BarSeries5",
                                             "BarSeries7", "BarSeries9", "Series4", "Series5",
                                             "Series7", "PointSeries2", "PointSeries4"};

TEST(GraphsStep, FourRegisteredHorsesLeaveEveryChartEmpty) {
  Race race(5, 2);
  race.Run();
  // The five-horse run fills the charts first, so the four-horse run below must clear them.
  ASSERT_FALSE(race.Series("BarSeries6").points.empty());
  race.r.HorseCount = "04";
  race.model.buttons.vote_snapshot = 1;
  race.Run();
  for (const char* name : kAllSeries) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(race.Series(name).points.empty());
    EXPECT_FALSE(race.Series(name).title.empty());
  }
  EXPECT_EQ(race.model.buttons.vote_snapshot, 1) << "the vote-share button is not pressed";
  // The popularity-change tab and the top-20 composition counts do not keep the five-horse
  // race's figures either.
  for (const char* name : {"HendoTanCount", "HendoFukuCount", "HendoTanUma", "HendoTanRight",
                           "HendoUmarenKumi", "HendoWideDown"}) {
    SCOPED_TRACE(name);
    for (const std::string& text : race.Family(name)) EXPECT_EQ(text, "");
  }
  // Label2291 shows the index checked in the popularity-change tests, and labels 845 to 851 show
  // the top-20 band counts.
  EXPECT_EQ(race.model.LabelText("Label2291"), "");
  for (int i = 845; i <= 851; ++i) EXPECT_EQ(race.model.LabelText("Label" + std::to_string(i)), "");
}

TEST(GraphsStep, OnlyTheFirstSnapshotDrawsNoSecondSnapshotSeries) {
  Race race(6, 1);
  // Button 2 is requested although only snapshot 1 is present, and the step sets it back to 1.
  race.model.buttons.vote_snapshot = 2;
  race.Run();
  for (const char* name : kSecondSnapshotSeries) EXPECT_TRUE(race.Series(name).points.empty()) << name;
  EXPECT_EQ(race.Labels("BarSeries6"), (Labels{" 1", " 2", " 3", " 4", " 5", " 6"}));
  EXPECT_EQ(race.model.buttons.vote_snapshot, 1);
  EXPECT_EQ(race.Series("BarSeries8").points.size(), 6u) << "vote shares of snapshot 1";
  // The change distribution has seven buckets, and all are zero without a snapshot 2.
  EXPECT_EQ(race.Values("BarSeries11"), (Values{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(race.Family("HendoTanCount"), (Labels{"0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(race.Family("HendoTanUma"), (Labels{"", "", "", "", ""}));
  EXPECT_EQ(race.model.LabelText("Label2291"), "  0.0");
}

TEST(GraphsStep, SeriesTitlesLegendsAndColours) {
  Race race(5, 2);
  race.Run();
  const ChartSeries& s = race.Series("BarSeries9");
  EXPECT_EQ(s.title, CP932("馬連２０頻度グラフ(単勝人気順)"));
  EXPECT_EQ(s.legend, std::string(CP932("２回目－１回目")));
  // The second-minus-first frequency series is green.
  EXPECT_EQ(s.color, Color::FromRgb(0, 128, 0));
  // The pie series carries neither a legend nor a colour.
  EXPECT_EQ(race.Series("PieSeries1").legend, std::nullopt);
  EXPECT_EQ(race.Series("PieSeries1").color, std::nullopt);
  EXPECT_EQ(race.Series("BarSeries12").color, Color::FromRgb(255, 0, 128));
}

TEST(GraphsStep, PerHorseSeriesFollowTheWinOrderOfTheWorkingSnapshot) {
  Race race(6, 2);
  // Snapshot 2: horse 6 became the favourite, horse 1 second, …; horse 4 was withdrawn.
  const int order2[] = {6, 1, 2, 3, 5};
  // Clearing every win rank of snapshot 2 leaves horse 4, which Horse is not called for, with
  // none.
  for (int h = 1; h <= 6; ++h) race.a.TanNinki[2][h] = 0;
  // Horse 6 at 2.0, horse 1 at 3.0, and so on up to horse 5 at 6.0 take positions 1 to 5 of
  // snapshot 2.
  for (int i = 0; i < 5; ++i) race.Horse(2, order2[i], i + 1, 2.0 + i);
  // Only five positions are filled, so position 6 is emptied.
  race.a.TanNinkiJun[2][6] = 0;
  race.a.Tanrendoai[1][2] = kNoTanrendoai;  // no quinella share in snapshot 1
  race.a.JikuumaTekisei[1][3] = -1.0;       // no place odds in snapshot 1
  race.a.Umaren20[1][6] = 2;
  race.a.Umaren20[2][6] = 5;
  race.Run();

  EXPECT_EQ(race.Labels("BarSeries6"), (Labels{" 6", " 1", " 2", " 3", " 5"}));
  // The bars follow snapshot 2's order. Horse 6's snapshot-1 count of 2 comes first, and
  // BarSeries9 shows the difference 5 − 2 = 3.
  EXPECT_EQ(race.Values("BarSeries6"), (Values{2, 0, 0, 0, 0}));
  EXPECT_EQ(race.Values("BarSeries9"), (Values{3, 0, 0, 0, 0}));
  EXPECT_EQ(race.Labels("BarSeries3"), (Labels{" 6", " 1", " 3", " 5"}))
      << "a horse without Tanrendoai is not plotted";
  // BarSeries1 draws snapshot 1's JikuumaTekisei in snapshot 2's order, so horse 3, the fourth
  // bar, shows its -1.
  EXPECT_EQ(race.Values("BarSeries1"), (Values{2, 2, 2, -1, 2})) << "ratios as stored";
  // The rank comparison is indexed by the position number, not by the horse standing there.
  EXPECT_EQ(race.Labels("Series6"), (Labels{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(race.Values("Series6"), (Values{1, 2, 3, 4, 5}));
  // For each number 1 to 5, Series7 holds that horse's snapshot-2 win rank: horses 1 to 3 rank 2
  // to 4, horse 4 has no rank and shows 0, and horse 5 ranks 5.
  EXPECT_EQ(race.Values("Series7"), (Values{2, 3, 4, 0, 5}));
  // The frequency pie has every number 1..N, whether or not a horse stands at that position.
  EXPECT_EQ(race.Labels("PieSeries2"),
            (Labels{CP932("1番").data(), CP932("2番").data(), CP932("3番").data(),
                    CP932("4番").data(), CP932("5番").data(), CP932("6番").data()}));
  EXPECT_EQ(race.Values("PieSeries2")[5], 5) << "馬連20 of the quinella snapshot";
}

// One quinella combination at position 1 with odds x falls into these bands.
TEST(GraphsStep, OddsBandsIncludeTheirLowerEdge) {
  struct Case {
    double odds;
    int distribution_band;
    int top20_band;
  } cases[] = {{9.9, 0, 0},   {10.0, 1, 1},  {19.9, 1, 1},  {20.0, 2, 2},   {29.9, 2, 2},
               {30.0, 2, 3},  {49.9, 2, 4},  {50.0, 3, 5},  {59.9, 3, 5},   {60.0, 3, 6},
               {99.9, 3, 6},  {100.0, 4, 6}, {199.9, 4, 6}, {200.0, 5, 6},  {299.9, 5, 6},
               {300.0, 6, 6}, {9999.9, 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.odds);
    Race race(5, 2);
    // Only pair 1-2 is ranked, at position 1 of snapshot 2.
    const int q = UmarenIndexOf(1, 2);
    race.r.UmarenOz[2][q] = c.odds;
    race.a.UmarenNinki[2][q] = 1;
    race.Run();
    Values distribution(7, 0.0);
    distribution[static_cast<size_t>(c.distribution_band)] = 1;
    // A value on a band's lower edge belongs to that band: 10.0 falls in band 1 while 9.9 stays in
    // band 0, and 300.0 and above fall in band 6.
    EXPECT_EQ(race.Values("Series1"), distribution);
    for (int b = 0; b < 7; ++b)
      EXPECT_EQ(race.model.LabelText("Label" + std::to_string(845 + b)), b == c.top20_band ? " 1" : " 0");
  }
}

TEST(GraphsStep, TopTwentyCountsOnlyPositionsUpToTwentyAndPiesOnlyNonEmptyBands) {
  Race race(9, 2);
  // 25 combinations at positions 1..25: positions 1..5 at 5.0, 6..20 at 45.0, 21..25 at 15.0.
  for (int c = 1; c <= 25; ++c) {
    race.r.UmarenOz[2][c] = c <= 5 ? 5.0 : c <= 20 ? 45.0 : 15.0;
    race.a.UmarenNinki[2][c] = c;
  }
  race.r.UmarenOz[1][30] = 500.0;  // snapshot 1 is not the quinella snapshot here
  race.Run();
  // Series1 counts all 25 combinations: 5 below 10, the five at 15.0 in band 1, and the fifteen at
  // 45.0 in band 2.
  EXPECT_EQ(race.Values("Series1"), (Values{5, 5, 15, 0, 0, 0, 0})) << "all seven bands drawn";
  // The pie sees only positions 1 to 20, so the 15.0 combinations are left out and only the two
  // non-empty bands appear.
  EXPECT_EQ(race.Labels("PieSeries1"), (Labels{CP932("10倍未満").data(), CP932("40倍以上50倍未満").data()}));
  EXPECT_EQ(race.Values("PieSeries1"), (Values{5, 15}));
  EXPECT_EQ(race.model.LabelText("Label846"), " 0");
  EXPECT_EQ(race.model.LabelText("Label849"), "15");
}

TEST(GraphsStep, BracketBasisCountsBracketOddsAndTheFirstTwentyOfTheBracketOrder) {
  Race race(6, 2);
  race.a.UmarenBasis = false;
  // All 21 bracket pairs of six brackets: twenty at 5.0 (same-bracket pairs included) and the
  // pair 5-6 at 350.0, which stands at position 21.
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) race.r.WakuOz[2][WakuIndexOf(i, j)] = 5.0;
  race.r.WakuOz[2][WakuIndexOf(5, 6)] = 350.0;
  race.r.WakuOz[1][WakuIndexOf(1, 2)] = 25.0;  // snapshot 1 is not shown
  race.r.UmarenOz[2][1] = 25.0;                // nor are quinella odds
  race.Run();
  // Series1 puts the twenty pairs at 5.0 in band 0 and the pair at 350.0 in band 6. That pair
  // stands at position 21, outside the top twenty, so the pie and band 6's label leave it out.
  EXPECT_EQ(race.Values("Series1"), (Values{20, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(race.Values("PieSeries1"), (Values{20}));
  EXPECT_EQ(race.model.LabelText("Label851"), " 0");
}

TEST(PopularityChange, DistributionCountsAbsoluteChangesOfHorsesRankedInSnapshotTwo) {
  Race race(8, 2);
  // The arrays are indexed by horse number, and index 0 is unused.
  const int tan[] = {0, 3, -3, 0, 6, -9, 1, 2, 5};  // by horse 1..8
  const int fuku[] = {0, 0, 1, -1, 0, 2, 7, 0, 0};
  for (int h = 1; h <= 8; ++h) {
    race.a.TanNinkiHendo[h] = tan[h];
    race.a.FukuNinkiHendo[h] = fuku[h];
  }
  race.a.TanNinkiJun[2][8] = 0;  // horse 8 holds no win position in snapshot 2
  race.Run();
  // Only horses 1 to 7 count, since horse 8 holds no snapshot-2 position. Their absolute win
  // changes 3, 3, 0, 6, 9, 1 and 2 fill buckets 0 to 6, and the last bucket takes every change of
  // 6 or more.
  EXPECT_EQ(race.Family("HendoTanCount"), (Labels{"1", "1", "1", "2", "0", "0", "2"}));
  // The place changes 0, 1, 1, 0, 2, 7 and 0 give 3, 2, 1 and, in the last bucket, 1. Horse 8's 0
  // is not counted.
  EXPECT_EQ(race.Family("HendoFukuCount"), (Labels{"3", "2", "1", "0", "0", "0", "1"}));
  EXPECT_EQ(race.Values("BarSeries12"), (Values{3, 2, 1, 0, 0, 0, 1}));
  EXPECT_EQ(race.Labels("BarSeries11"), (Labels{"0", "1", "2", "3", "4", "5", "6"}));
  // BarSeries4 shows the signed win changes of horses 1 to 7 only.
  EXPECT_EQ(race.Values("BarSeries4"), (Values{3, -3, 0, 6, -9, 1, 2}));
  EXPECT_EQ(race.model.LabelText("Label2291"), " 61.5") << "5 / 8 × 100 − 1";
}

TEST(PopularityChange, HonmeiIndexIsNeverNegative) {
  struct Case {
    int fuku0, fuku1, horses;
    double index;
  } cases[] = {{0, 0, 10, 0.0}, {0, 0, 0, 0.0}, {3, 2, 10, 49.0}, {18, 0, 18, 99.0}, {1, 0, 100, 0.0}};
  // The index is the share of place changes of 0 or 1 among all horses times 100, minus 1, and it
  // is floored at 0. For example, 3 + 2 over 10 horses gives 49, and zero horses gives 0.
  for (const Case& c : cases) {
    ChangeDistribution d;
    d.fuku[0] = c.fuku0;
    d.fuku[1] = c.fuku1;
    d.tan[1] = 5;  // win changes do not count
    EXPECT_DOUBLE_EQ(HonmeiIndex(d, c.horses), c.index) << c.fuku0 << "+" << c.fuku1 << "/" << c.horses;
  }
}

TEST(PopularityChange, ComparisonsShowTheFirstFivePositionsOfSnapshotTwo) {
  Race race(6, 2);
  race.r.TanOz[1][1] = 4.5;                               // horse 1: 3.0 in snapshot 2
  race.a.FukuNinkiJun[2][1] = 2;                          // place order 2, 1, 3, …
  race.a.FukuNinkiJun[2][2] = 1;
  const int q1 = UmarenIndexOf(1, 2), q2 = UmarenIndexOf(1, 3);
  race.a.UmarenNinkiJun[2][1] = UmarenLabel(q1);
  race.a.UmarenNinkiJun[2][2] = UmarenLabel(q2);
  race.r.UmarenOz[1][q1] = 6.0;
  race.r.UmarenOz[2][q1] = 4.2;
  race.r.UmarenOz[1][q2] = 10.0;
  race.r.UmarenOz[2][q2] = 12.5;
  race.a.WideLowNinkiJun[2][1] = UmarenLabel(q2);
  race.r.WideOzLow[1][q2] = 2.0;
  race.r.WideOzLow[2][q2] = 1.5;
  race.Run();
  EXPECT_EQ(race.Family("HendoTanUma"), (Labels{" 1", " 2", " 3", " 4", " 5"}));
  // Down is the gap in snapshot 2 to the position above: horse 2's 4.0 minus horse 1's 3.0 gives
  // 1.0, and position 1 has no gap and shows "-".
  EXPECT_EQ(race.Family("HendoTanDown"), (Labels{"-", "   1.0", "   1.0", "   1.0", "   1.0"}));
  // Right compares the same horse across snapshots: 4.5 in snapshot 1 minus 3.0 in snapshot 2
  // gives 1.5.
  EXPECT_EQ(race.Family("HendoTanRight")[0], "   1.5");
  EXPECT_EQ(race.Family("HendoFukuUma"), (Labels{" 2", " 1", " 3", " 4", " 5"}));
  // The place odds are half the win odds, so horse 1's 1.5 minus horse 2's 2.0 gives -0.5.
  EXPECT_EQ(race.Family("HendoFukuDown"), (Labels{"-", "  -0.5", "   1.0", "   0.5", "   0.5"}));
  EXPECT_EQ(race.Family("HendoUmarenKumi"), (Labels{" 1- 2", " 1- 3", "", "", ""}));
  // The gap to the position above is 12.5 minus 4.2, which gives 8.3.
  EXPECT_EQ(race.Family("HendoUmarenDown"), (Labels{"-", "     8.3", "", "", ""}));
  // The snapshot-1 minus snapshot-2 figures are 6.0 − 4.2 = 1.8 and 10.0 − 12.5 = -2.5.
  EXPECT_EQ(race.Family("HendoUmarenRight"), (Labels{"     1.8", "    -2.5", "", "", ""}));
  EXPECT_EQ(race.Family("HendoWideKumi"), (Labels{" 1- 3", "", "", "", ""}));
  EXPECT_EQ(race.Family("HendoWideRight")[0], "     0.5");
}

TEST(PopularityChange, ShortFieldsAndTheBracketBasisLeavePositionsEmpty) {
  Race race(6, 2);
  for (int r = 4; r <= 6; ++r) race.a.TanNinkiJun[2][r] = 0;  // three win positions only
  race.a.UmarenBasis = false;
  race.a.UmarenNinkiJun[2][1] = " 1- 2";
  race.a.WideLowNinkiJun[2][1] = " 1- 2";
  race.Run();
  // Both columns stop after the third position, although the place position list still has entries
  // beyond it.
  EXPECT_EQ(race.Family("HendoTanUma"), (Labels{" 1", " 2", " 3", "", ""}));
  EXPECT_EQ(race.Family("HendoFukuUma"), (Labels{" 1", " 2", " 3", "", ""}));
  // With the bracket basis, the quinella and wide columns stay empty even though their labels are
  // set.
  EXPECT_EQ(race.Family("HendoUmarenKumi"), (Labels{"", "", "", "", ""}));
  EXPECT_EQ(race.Family("HendoWideKumi"), (Labels{"", "", "", "", ""}));
}

TEST(VoteShareChart, DrawsPositiveSharesOfTheChosenSnapshotInWinOrder) {
  Race race(5, 2);
  race.a.TanNinkiJun[2][1] = 3;  // horse 3 leads snapshot 2
  race.a.TanNinkiJun[2][3] = 1;
  race.a.UmarenTokuhyo[2][5] = -1.0;  // no quinella share: no share bar and no 単－連 point
  race.a.Tanrendoai[2][3] = 7.5;
  FillVoteShareChart(race.model, race.Context(), 2);
  // BarSeries8 draws all five horses in snapshot 2's win order, horse 3 first, while Series2 and
  // Series3 leave out horse 5.
  EXPECT_EQ(race.Labels("BarSeries8"), (Labels{" 3", " 2", " 1", " 4", " 5"}));
  EXPECT_EQ(race.Labels("Series2"), (Labels{" 3", " 2", " 1", " 4"}));
  EXPECT_EQ(race.Labels("Series3"), (Labels{" 3", " 2", " 1", " 4"}));
  EXPECT_DOUBLE_EQ(race.Values("Series3")[0], 7.5);

  // Without first-kind odds in snapshot 2, the chart for that snapshot stays empty.
  race.r.OzPresent[kO1][2] = false;
  FillVoteShareChart(race.model, race.Context(), 2);
  EXPECT_TRUE(race.Series("BarSeries8").points.empty());
  EXPECT_TRUE(race.Series("Series3").points.empty());
}

TEST(VoteShareChart, TheGraphsStepPressesTheButtonOfItsSnapshot) {
  Race race(5, 2);
  race.a.TanTokuhyo[1][1] = 11.0;
  race.a.TanTokuhyo[2][1] = 22.0;
  race.Run();
  // With both snapshots present, the step presses button 2 and draws snapshot 2's shares.
  EXPECT_EQ(race.model.buttons.vote_snapshot, 2);
  EXPECT_DOUBLE_EQ(race.Values("BarSeries8")[0], 22.0);
}

}  // namespace
}  // namespace torvane
