// Derived values of a race from its odds: popularity orders with their tie rules, vote shares,
// the bracket basis of small fields before 2005, indicators and rank changes.
#include <gtest/gtest.h>

#include "analysis/derivation.h"
#include "analysis/transfer.h"
#include "racing/combinations.h"

namespace torvane {
namespace {

// A present race of n horses with no odds; tests write the odds they need.
struct Race {
  // Race builds a DayData whose slot 0 is a present race of the given size, with every win and
  // place odds of both snapshots empty. Tests then set odds in the slot and call Derive, which
  // runs a Deriver over slot 0 and fills that slot's RaceAnalysis. The checks read popularity
  // ranks, position lists, vote shares, indicators and rank changes from the analysis.
  // SecondAcquisitionTime is checked on its own, from a time text, a first time and a minute gap.
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& slot = day->Slots[0];
  RaceAnalysis& analysis = day->Analysis[0];

  explicit Race(int horses, bool post2005 = true) {
    slot.RacePresent = true;
    // HorseCount is a two-digit text, so counts below 10 get a leading zero.
    slot.HorseCount = horses < 10 ? "0" + std::to_string(horses) : std::to_string(horses);
    day->Post2005 = post2005;
    for (int s = 1; s <= 2; ++s)
      for (int h = 1; h <= kMaxHorses; ++h) slot.TanOz[s][h] = slot.FukuOzLow[s][h] = kOddsEmpty;
  }
  void Win(int s, std::initializer_list<std::pair<double, double>> tan_fuku) {
    int h = 1;
    for (auto [tan, fuku] : tan_fuku) {
      slot.TanOz[s][h] = tan;
      slot.FukuOzLow[s][h] = fuku;
      // The high place odds are set to twice the low ones, and the negative marker values pass
      // through unchanged.
      slot.FukuOzHigh[s][h] = fuku > 0 ? fuku * 2 : fuku;
      ++h;
    }
  }
  void Derive() {
    Deriver deriver;
    deriver.DeriveSlot(*day, 0);
  }
};

TEST(Derivation, WinTiesFallToPlaceOddsAsTextThenToHorseNumber) {
  Race race(5);
  // Equal win odds 5.0 for horses 1-4. Place odds as keys: "   1.5" < "  -2.0" < "  12.0", so a
  // blank place field (-2.0) sorts between 9.9 and 10.0, as the text keys order it.
  race.Win(1, {{5.0, kOddsEmpty}, {5.0, 1.5}, {5.0, 12.0}, {5.0, 12.0}, {2.0, 1.1}});
  race.Derive();
  const auto& a = race.analysis;
  // Horse 5's 2.0 leads. Among the four at 5.0, the place keys order horses 2, 1 and 3, and horses
  // 3 and 4, whose place texts are equal, fall to horse number.
  EXPECT_EQ(a.TanNinki[1][5], 1);
  EXPECT_EQ(a.TanNinki[1][2], 2);
  EXPECT_EQ(a.TanNinki[1][1], 3);
  EXPECT_EQ(a.TanNinki[1][3], 4);
  EXPECT_EQ(a.TanNinki[1][4], 5);
  EXPECT_EQ(a.TanNinkiJun[1][2], 2);
  EXPECT_EQ(a.RunnerCount[1], 5);
  EXPECT_DOUBLE_EQ(a.TanTokuhyo[1][5], 40.0);
  // The ratio for horse 3 is its win odds 5.0 over its place odds 12.0.
  EXPECT_DOUBLE_EQ(a.JikuumaTekisei[1][3], 5.0 / 12.0);
  EXPECT_DOUBLE_EQ(a.JikuumaTekisei[1][1], -1.0) << "no ratio without a place odds";
}

TEST(Derivation, WithdrawnAndEmptyHorsesTakeNoPart) {
  Race race(4);
  race.Win(1, {{3.0, 1.2}, {kOddsWithdrawn, kOddsWithdrawn}, {6.0, 2.0}, {kOddsEmpty, kOddsEmpty}});
  race.Win(2, {{3.0, 1.2}, {kOddsWithdrawn, kOddsWithdrawn}, {6.0, 2.0}, {9.0, 3.0}});
  race.Derive();
  const auto& a = race.analysis;
  // In snapshot 1, horse 2 is withdrawn and horse 4 empty, so only two horses run. Snapshot 2 adds
  // horse 4 and counts three.
  EXPECT_EQ(a.RunnerCount[1], 2);
  EXPECT_EQ(a.RunnerCount[2], 3);
  // The base count is the smaller of the two snapshot counts, which is 2.
  EXPECT_EQ(a.BaseRunnerCount, 2);
  EXPECT_EQ(a.TanNinki[1][2], 0);
  EXPECT_DOUBLE_EQ(a.TanTokuhyo[1][2], -1.0);
  EXPECT_EQ(a.TanNinkiHendo[4], -3) << "present only in snapshot 2: minus its rank there";
  EXPECT_EQ(a.TanNinkiHendo[2], 0);
  EXPECT_EQ(a.TanNinkiHendo[3], 0);
  EXPECT_DOUBLE_EQ(a.Tanrendoai[1][1], kNoTanrendoai) << "no quinella share, no indicator";
}

TEST(Derivation, BaseRunnerCountTakesTheSmallerNonEmptySnapshot) {
  struct Case {
    int first, second, base;
  } cases[] = {{5, 4, 4}, {4, 5, 4}, {5, 0, 5}, {0, 5, 0}};
  for (const Case& c : cases) {
    Race race(6);
    for (int h = 1; h <= c.first; ++h) race.slot.TanOz[1][h] = 2.0 + h;
    for (int h = 1; h <= c.second; ++h) race.slot.TanOz[2][h] = 2.0 + h;
    race.Derive();
    EXPECT_EQ(race.analysis.BaseRunnerCount, c.base) << c.first << "/" << c.second;
  }
}

TEST(Derivation, QuinellaOrderSharesAndTopTwenty) {
  Race race(4);
  race.slot.OzPresent[kO2][1] = true;
  // 1-2: 3.0, 1-3: 7.5, 1-4: 7.5, 2-3: 15.0, 2-4: 15.0, 3-4: withdrawn.
  const double odds[] = {3.0, 7.5, 7.5, 15.0, 15.0, kOddsWithdrawn};
  const int pairs[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (int i = 0; i < 6; ++i) race.slot.UmarenOz[1][UmarenIndexOf(pairs[i][0], pairs[i][1])] = odds[i];
  race.Derive();
  const auto& a = race.analysis;
  // Pair 1-2 at 3.0 ranks first, and the withdrawn pair 3-4 gets no rank.
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(1, 2)], 1);
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(1, 3)], 2);
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(1, 4)], 3) << "equal odds: the lower label first";
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(3, 4)], 0);
  // Position 4 holds pair 2-3, and each horse number is right-aligned in two characters.
  EXPECT_EQ(a.UmarenNinkiJun[1][4].view(), " 2- 3");
  // Umaren20 counts a horse's ranked pairs, here all five: horse 1 is in three of them and horse 4
  // in two.
  EXPECT_EQ(a.Umaren20[1][1], 3);
  EXPECT_EQ(a.Umaren20[1][4], 2);
  // Shares: 1 -> 12.5 + 5 + 5 = 22.5; 2 -> 12.5 + 2.5 + 2.5 = 17.5; 3 and 4 -> 5 + 2.5 = 7.5.
  EXPECT_DOUBLE_EQ(a.UmarenTokuhyo[1][1], 22.5);
  EXPECT_DOUBLE_EQ(a.UmarenTokuhyo[1][3], 7.5);
  EXPECT_EQ(a.UmarenTokuhyoNinki[1][1], 1);
  EXPECT_EQ(a.UmarenTokuhyoNinki[1][4], 3) << "equal shares: the higher horse number ranks better";
  EXPECT_EQ(a.UmarenTokuhyoNinki[1][3], 4);
  EXPECT_EQ(a.UmarenWakuKumi[1][UmarenIndexOf(1, 2)].view(), "1-2");
}

TEST(Derivation, SmallFieldsBefore2005StandOnBracketQuinella) {
  // An eight-horse race before 2005 takes its quinella ranks from the bracket odds.
  Race race(8, /*post2005=*/false);
  race.slot.OzPresent[kO1][1] = true;
  race.slot.OzPresent[kO2][1] = true;
  race.slot.UmarenOz[1][UmarenIndexOf(5, 6)] = 2.0;  // quinella odds are there but not used
  race.slot.WakuOz[1][WakuIndexOf(1, 2)] = 5.0;
  race.slot.WakuOz[1][WakuIndexOf(3, 3)] = 4.0;  // same bracket: a position, no label
  race.slot.WakuOz[1][WakuIndexOf(2, 4)] = 10.0;
  race.Derive();
  const auto& a = race.analysis;
  EXPECT_FALSE(a.UmarenBasis);
  // Bracket pair 3-3 at 4.0 holds position 1 but has no label, so pair 1-2 at 5.0 comes second and
  // pair 2-4 at 10.0 third.
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(1, 2)], 2);
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(2, 4)], 3);
  EXPECT_EQ(a.UmarenNinki[1][UmarenIndexOf(5, 6)], 0);
  EXPECT_EQ(a.UmarenNinkiJun[1][1].view(), "");
  EXPECT_EQ(a.UmarenNinkiJun[1][2].view(), " 1- 2");
  EXPECT_EQ(a.Umaren20[1][3], 0);
  EXPECT_DOUBLE_EQ(a.WakuTokuhyo[1][3], 37.5 / 4.0) << "a same-bracket pair counts once";
  EXPECT_DOUBLE_EQ(a.UmarenTokuhyo[1][2], 37.5 / 5.0 + 37.5 / 10.0) << "bracket share stands in";
  EXPECT_DOUBLE_EQ(a.UmarenTokuhyo[1][5], 37.5 / 2.0) << "no bracket share: the quinella one stays";
  EXPECT_EQ(a.WakuTokuhyoNinki[1][2], 1);
  EXPECT_EQ(a.WakuTokuhyoNinki[1][3], 2);

  Race nine(9, false);
  nine.Derive();
  // A nine-horse field before 2005, or an eight-horse field after it, keeps the quinella basis.
  EXPECT_TRUE(nine.analysis.UmarenBasis);
  Race later(8, true);
  later.Derive();
  EXPECT_TRUE(later.analysis.UmarenBasis);
}

TEST(Derivation, TrioOddsOfTenThousandOrMoreRankByValueWithTheirLabels) {
  Race race(18);
  race.slot.OzPresent[kO5][1] = true;
  race.slot.SRFOz[1][1] = 12000.0;
  race.slot.SRFOz[1][2] = 1500.0;
  race.slot.SRFOz[1][3] = 9999.9;
  race.slot.SRFOz[1][4] = 10000.0;
  race.slot.SRFOz[1][5] = 3.0;
  race.Derive();
  const auto& a = race.analysis;
  // Ranks follow the value, so 3.0, 1500, 9999.9, 10000 and 12000 rank 1 to 5. Position 1 carries
  // the label of combination 5.
  EXPECT_EQ(a.SRFNinki[1][5], 1);
  EXPECT_EQ(a.SRFNinki[1][2], 2);
  EXPECT_EQ(a.SRFNinki[1][3], 3);
  EXPECT_EQ(a.SRFNinki[1][4], 4);
  EXPECT_EQ(a.SRFNinki[1][1], 5);
  EXPECT_EQ(a.SRFNinkiJun[1][5].view(), " 1- 2- 3");
  EXPECT_EQ(a.SRF20[1][1], 5);
  EXPECT_EQ(a.SRF20[1][2], 5);
}

TEST(Derivation, NothingWithoutTheSnapshotOfTheKind) {
  Race race(6);
  // The quinella odds are all set, but no second-kind snapshot is marked present, so no quinella
  // rank or share follows.
  for (int c = 1; c <= kUmarenCount; ++c) race.slot.UmarenOz[1][c] = 10.0;  // O2 not present
  race.slot.OzPresent[kO1][1] = true;
  race.Win(1, {{2.0, 1.1}, {4.0, 1.5}, {8.0, 2.5}});
  race.Derive();
  for (int c = 1; c <= kUmarenCount; ++c) ASSERT_EQ(race.analysis.UmarenNinki[1][c], 0);
  EXPECT_DOUBLE_EQ(race.analysis.UmarenTokuhyo[1][1], -1.0);
}

TEST(Transfer, SecondAcquisitionTime) {
  struct Case {
    const char* post;
    int first, minutes;
    const char* want;
  } cases[] = {
      {"1520", 940, 20, "1500"}, {"1000", 940, 20, "0941"}, {"1005", 940, 20, "0945"},
      {"0930", 940, 20, "0911"}, {"1540", 1000, 30, "1510"}, {"    ", 940, 20, ""},
      {"15:2", 940, 20, ""},     {"1575", 940, 20, ""},     {"0010", 940, 20, ""},
  };
  // For example, 1520 with a 20-minute gap gives 1500, while 1000 would give 0940, the first time
  // itself, and yields 0941 instead. Blank text, a colon, 75 minutes and 0010 give an empty
  // result.
  for (const Case& c : cases)
    EXPECT_EQ(SecondAcquisitionTime(c.post, {c.first, c.minutes}), c.want) << c.post;
}

}  // namespace
}  // namespace torvane
