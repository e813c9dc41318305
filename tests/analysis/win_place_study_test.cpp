// The win-place study: the point columns with their ranking keys, the axis and price columns, the
// totals with their chart, and the recommendation that needs the axis, a short price or a steady
// favourite, and three analysis points.
#include "analysis/win_place_study.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_data.h"

namespace torvane {
namespace {

enum Col { kWaku = 0, kUma = 1, kTotal = 2, kTanRank = 5, kTanOdds = 6, kFukuOdds = 7, kSuit1 = 8,
           kSuit2 = 9, kTanren1 = 10, kTanren2 = 11, kAxis = 12, kShortPlace = 13, kFavourite = 14 };

// A race of n horses with both win snapshots. By default nothing scores: horse h holds win rank h,
// the place order is reversed (so the two favourites are not steady), ratios are below 1.0, no
// horse has a Tanrendoai, place odds are 2.0 and there is no axis line.
struct Race {
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& r = day->Slots[0];
  RaceAnalysis& a = day->Analysis[0];
  RaceModel model;
  int n;

  explicit Race(int horses) : n(horses) {
    r.RacePresent = true;
    r.HorseCount = Format("%02d", horses);
    for (int h = 1; h <= horses; ++h) {
      r.Umaban[h] = Format("%02d", h);
      r.Wakuban[h] = Format("%d", (h + 1) / 2);
      r.HorseName[h] = Format("HORSE%02d", h);
      r.JockeyName[h] = "JOCKEY";
    }
    for (int s = 1; s <= 2; ++s) {
      r.OzPresent[kO1][s] = true;
      for (int h = 1; h <= horses; ++h) {
        r.TanOz[s][h] = 2.0 + h;
        r.FukuOzLow[s][h] = 2.0;
        r.FukuOzHigh[s][h] = 3.0;
        a.TanNinki[s][h] = h;
        a.TanNinkiJun[s][h] = h;
        a.FukuNinkiJun[s][horses + 1 - h] = h;
        a.JikuumaTekisei[s][h] = 0.5;
      }
    }
  }
  void Run() { FillWinPlaceStudy(model, RaceContext{*day, 0, nullptr, 2026}); }
  std::string Cell(int row, int col) const {
    return std::string(model.Cell("StringGrid9", static_cast<size_t>(row), static_cast<size_t>(col)));
  }
  std::vector<std::string> Column(int col) const {
    std::vector<std::string> out;
    for (int h = 1; h <= n; ++h) out.push_back(Cell(h, col));
    return out;
  }
  const std::vector<std::string>& List() const { return model.lists.at("TFList"); }
};

using Texts = std::vector<std::string>;

TEST(WinPlaceStudy, OnlyTheFirstSnapshotShowsTheCardColumnsAlone) {
  Race race(5);
  race.a.JikuumaTekisei[1][1] = 2.0;
  race.Run();
  ASSERT_EQ(race.Cell(1, kSuit1), " 8");
  race.r.OzPresent[kO1][2] = false;
  race.Run();
  ASSERT_EQ(race.model.grids.at("StringGrid9").size(), 6u);
  EXPECT_EQ(race.Cell(3, kWaku), "2");
  EXPECT_EQ(race.Cell(3, kUma), " 3");
  EXPECT_EQ(race.Cell(3, 3), "HORSE03");
  EXPECT_EQ(race.Cell(3, 4), "JOCKEY");
  for (int col = kTotal; col <= kFavourite; ++col) {
    if (col != 3 && col != 4) {
      EXPECT_EQ(race.Cell(1, col), "") << "column " << col;
    }
  }
  EXPECT_TRUE(race.List().empty()) << "not even the heading";
  EXPECT_TRUE(race.model.charts.at("BarSeries10").points.empty());
}

TEST(WinPlaceStudy, OddsColumnsShowStoredValuesAndTheRankOnlyWhenRanked) {
  Race race(5);
  race.r.TanOz[2][4] = race.r.FukuOzLow[2][4] = -1.0;  // withdrawn before snapshot 2
  race.a.TanNinki[2][4] = 0;
  race.Run();
  EXPECT_EQ(race.Cell(2, kTanRank), " 2");
  EXPECT_EQ(race.Cell(2, kTanOdds), "   4.0");
  EXPECT_EQ(race.Cell(2, kFukuOdds), "   2.0");
  EXPECT_EQ(race.Cell(4, kTanRank), "");
  EXPECT_EQ(race.Cell(4, kTanOdds), "  -1.0");
}

TEST(WinPlaceStudy, ShortPlacePriceInSnapshotOne) {
  struct Case {
    double fuku;
    const char* points;
  } cases[] = {{1.2, " 2"}, {1.0, " 2"}, {1.3, ""}, {-1.0, ""}, {0.0, ""}};
  for (const Case& c : cases) {
    Race race(5);
    race.r.FukuOzLow[1][3] = c.fuku;
    race.r.FukuOzLow[2][3] = 1.1;  // snapshot 2 does not count
    race.Run();
    EXPECT_EQ(race.Cell(3, kShortPlace), c.points) << c.fuku;
  }
}

TEST(WinPlaceStudy, SuitabilityRanksTheFourSmallestRatiosAsTheirKeysShowThem) {
  Race race(6);
  // As "%7.1f" keys 2.62 and 2.58 are both "2.6": the lower horse number goes first. A ratio
  // below 1.0 never enters the ranking.
  const double ratios[] = {0, 2.62, 2.58, 0.9, 2.0, 3.0, 2.2};
  for (int h = 1; h <= 6; ++h) race.a.JikuumaTekisei[1][h] = ratios[h];
  race.a.JikuumaTekisei[2][6] = 1.0;
  race.Run();
  EXPECT_EQ(race.Column(kSuit1), (Texts{" 4", " 2", "", " 8", "", " 6"}));
  EXPECT_EQ(race.Column(kSuit2), (Texts{"", "", "", "", "", " 8"}));
}

TEST(WinPlaceStudy, TanrendoaiRankingScoresTheLargestTheSmallestAndTheRunnersUp) {
  constexpr double kNone = kNoTanrendoai;
  struct Case {
    const char* what;
    double values[6];  // horses 1..5 (index 0 unused)
    Texts points;
  } cases[] = {
      {"largest exactly 10.0", {0, 10.0, 1.0, 0.5, 0.2, -1.0}, {"10", " 4", " 2", "", " 6"}},
      {"largest 9.9", {0, 9.9, 1.0, 0.5, 0.2, -1.0}, {" 8", " 4", " 2", "", " 6"}},
      {"smallest not negative", {0, 3.0, 2.0, 1.0, 0.5, 0.0}, {" 8", " 4", " 2", "", ""}},
      // Horses without a Tanrendoai take no part: three keys, so the smallest ends with " 2".
      {"three keys", {0, -2.0, 1.0, 5.0, kNone, kNone}, {" 2", " 4", " 8", "", ""}},
      {"one key", {0, -3.0, kNone, kNone, kNone, kNone}, {" 6", "", "", "", ""}},
      {"no key", {0, kNone, kNone, kNone, kNone, kNone}, {"", "", "", "", ""}},
      {"a horse without Tanrendoai is no largest", {0, 0.5, kNone, 0.2, 0.1, 0.3}, {" 8", "", " 2", "", " 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Race race(5);
    for (int h = 1; h <= 5; ++h) race.a.Tanrendoai[1][h] = c.values[h];
    race.Run();
    EXPECT_EQ(race.Column(kTanren1), c.points);
    EXPECT_EQ(race.Column(kTanren2), (Texts{"", "", "", "", ""}));
  }
}

TEST(WinPlaceStudy, SecondTanrendoaiRankingTakesHorsesRankedInSnapshotOne) {
  Race race(5);
  for (int h = 1; h <= 5; ++h) race.a.Tanrendoai[2][h] = h;
  race.a.TanNinki[1][5] = 0;  // not ranked in snapshot 1: left out although it has the largest
  race.Run();
  EXPECT_EQ(race.Column(kTanren2), (Texts{"", " 2", " 4", " 8", ""}));
}

TEST(WinPlaceStudy, SteadyFavouritesAndTheAxisLine) {
  Race race(6);
  // Horse 1 (favourite in snapshot 1) stays in the top two of both place orders and of the win
  // order of snapshot 2; horse 2 drops out of the place top two of snapshot 2.
  race.a.FukuNinkiJun[1][1] = 1;
  race.a.FukuNinkiJun[1][2] = 2;
  race.a.FukuNinkiJun[2][1] = 1;
  race.a.FukuNinkiJun[2][2] = 3;
  race.model.Label("jikuLabel") = std::string(" 4") + std::string(CP932("番　HORSE04"));
  race.Run();
  EXPECT_EQ(race.Column(kFavourite), (Texts{" 2", "", "", "", "", ""}));
  EXPECT_EQ(race.Column(kAxis), (Texts{"", "", "", "10", "", ""}));

  race.model.Label("jikuLabel") = "";
  race.Run();
  EXPECT_EQ(race.Cell(4, kAxis), "");
}

// The axis horse 3 with analysis points in `analysed` of columns 8..11 and a short place price.
TEST(WinPlaceStudy, RecommendationNeedsThreeAnalysisPoints) {
  struct Case {
    int analysed;
    bool short_price;
    bool recommended;
  } cases[] = {{3, true, true}, {2, true, false}, {4, true, true}, {3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysed);
    Race race(5);
    race.model.Label("jikuLabel") = std::string(" 3") + std::string(CP932("番　HORSE03"));
    race.a.JikuumaTekisei[1][3] = 1.5;                         // column 8: " 8"
    race.a.JikuumaTekisei[2][3] = 1.5;                         // column 9: " 8"
    if (c.analysed >= 3) race.a.Tanrendoai[1][3] = 12.0;       // column 10: "10"
    if (c.analysed >= 4) race.a.Tanrendoai[2][3] = 1.0;        // column 11: " 8"
    if (c.short_price) race.r.FukuOzLow[1][3] = 1.1;           // column 13: " 2"
    race.r.TanOz[2][3] = 2.3;
    race.r.FukuOzLow[2][3] = 1.1;
    race.r.FukuOzHigh[2][3] = 1.6;
    race.Run();
    ASSERT_EQ(race.List().size(), 2u);
    EXPECT_EQ(race.List()[0], CP932("お薦め単複馬ｼｸﾞﾅﾙ"));
    const std::string line =
        std::string(" 3") + std::string(CP932("番　HORSE03[単勝ｵｯｽﾞ]    2.3　　[複勝ｵｯｽﾞ]    1.1～   1.6"));
    EXPECT_EQ(race.List()[1], c.recommended ? line : std::string(CP932("該当馬なし")));
  }
}

TEST(WinPlaceStudy, TotalsAreChartedForEveryHorse) {
  Race race(5);
  race.model.Label("jikuLabel") = " 2";
  race.a.JikuumaTekisei[1][2] = 1.5;
  race.r.FukuOzLow[1][2] = 1.2;
  race.a.Tanrendoai[1][5] = -0.5;  // the only key: " 8", then " 6" as the smallest negative
  race.Run();
  EXPECT_EQ(race.Column(kTotal), (Texts{"  0", " 20", "  0", "  0", "  6"}));
  const auto& bars = race.model.charts.at("BarSeries10").points;
  ASSERT_EQ(bars.size(), 5u);
  EXPECT_EQ(bars[1].first, std::string(" 2") + std::string(CP932("番")));
  EXPECT_DOUBLE_EQ(bars[1].second, 20.0);
}

}  // namespace
}  // namespace torvane
