// The odds tab of one snapshot: the display rule of the combination tables, the horse columns and
// their popularity order, the popularity list boxes, the quinella/bracket comparison, the trio
// buttons and the trio page of one first horse.
#include <gtest/gtest.h>

#include "analysis/derivation.h"
#include "analysis/odds_tables.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {
namespace {

// A present race of n horses whose odds fields are all blank; tests write the odds they need and
// derive the popularity orders as a day load would.
struct Race {
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& slot = day->Slots[0];
  RaceModel model;

  explicit Race(int horses) {
    slot.RacePresent = true;
    slot.HorseCount = horses < 10 ? "0" + std::to_string(horses) : std::to_string(horses);
    day->Post2005 = true;
    for (int s = 1; s <= kSnapshots; ++s) {
      for (int h = 1; h <= horses; ++h)
        slot.TanOz[s][h] = slot.FukuOzLow[s][h] = slot.FukuOzHigh[s][h] = kOddsEmpty;
      for (double& x : slot.WakuOz[s]) x = kOddsEmpty;
      for (double& x : slot.UmarenOz[s]) x = kOddsEmpty;
      for (double& x : slot.WideOzLow[s]) x = kOddsEmpty;
      for (double& x : slot.WideOzHigh[s]) x = kOddsEmpty;
      for (double& x : slot.UmatanOz[s]) x = kOddsEmpty;
      for (double& x : slot.SRFOz[s]) x = kOddsEmpty;
    }
  }
  // Every kind of snapshot s acquired.
  void Acquired(int s) {
    for (int k = kO1; k <= kO5; ++k) slot.OzPresent[k][s] = true;
  }
  void Horse(int s, int h, double tan, double fuku_low, double fuku_high) {
    slot.TanOz[s][h] = tan;
    slot.FukuOzLow[s][h] = fuku_low;
    slot.FukuOzHigh[s][h] = fuku_high;
  }
  void Fill(int s) {
    Deriver deriver;
    deriver.DeriveSlot(*day, 0);
    FillOddsTab(model, RaceContext{*day, 0, nullptr, 2026}, s);
  }
  void Trio(int q, int s) { FillTrioTable(model, RaceContext{*day, 0, nullptr, 2026}, q, s); }
  const std::vector<std::string>& Family(const char* name) { return model.families.at(name); }
  const std::vector<std::string>& List(const char* name) { return model.lists.at(name); }
};

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

TEST(OddsTab, CombinationCellsFollowTheDisplayRule) {
  struct Case {
    double odds;
    const char* shown;  // UTF-8
  } cases[] = {
      {7.6, "   7.6"},     {1234.5, "1234.5"}, {12345.6, "12345.6"},  // wider than six: not cut
      {kOddsWithdrawn, "取消"}, {kOddsEmpty, ""}, {0.0, ""},
  };
  Race race(18);
  race.Acquired(1);
  int c = 1;
  for (const Case& k : cases) {
    race.slot.WakuOz[1][c] = race.slot.UmarenOz[1][c] = race.slot.WideOzLow[1][c] =
        race.slot.WideOzHigh[1][c] = race.slot.UmatanOz[1][c] = k.odds;
    ++c;
  }
  race.Fill(1);
  c = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shown);
    for (const char* family :
         {"NValEdit", "UmarenOzLabel", "WideOzLowLabel", "WideOzHighLabel", "UTOzLabel"})
      EXPECT_EQ(race.Family(family)[c], Cp(k.shown)) << family;
    EXPECT_EQ(race.Family("HikakuUmarenOz")[c], Cp(k.shown)) << "the quinella cell's own text";
    ++c;
  }
  EXPECT_EQ(race.Family("NValEdit").size(), 36u);
  EXPECT_EQ(race.Family("UmarenOzLabel").size(), 153u);
  EXPECT_EQ(race.Family("UTOzLabel").size(), 306u);
}

// Ten horses, horse 3 withdrawn: rows 11-18 stay empty, the withdrawn horse shows "取消" in its
// columns and its combinations but has no row in the popularity columns, and only buttons 1-10
// choose a trio horse.
TEST(OddsTab, TenHorsesWithOneWithdrawn) {
  Race race(10);
  race.Acquired(1);
  for (int h = 1; h <= 10; ++h) race.Horse(1, h, 2.0 + h, 1.0 + h / 10.0, 2.0 + h / 10.0);
  race.Horse(1, 3, kOddsWithdrawn, kOddsWithdrawn, kOddsWithdrawn);
  race.Horse(1, 7, 4.0, 1.5, 2.5);  // the same win odds as horse 2 (4.0): lower place odds first
  for (int i = 1; i <= 10; ++i)
    for (int j = i + 1; j <= 10; ++j)
      race.slot.UmarenOz[1][UmarenIndexOf(i, j)] = (i == 3 || j == 3) ? kOddsWithdrawn : i * 10.0 + j;
  race.Fill(1);

  const auto& tan = race.Family("labe");
  ASSERT_EQ(tan.size(), 18u);
  EXPECT_EQ(tan[0], "   3.0");
  EXPECT_EQ(tan[2], CP932("取消"));
  EXPECT_EQ(race.Family("FukuOzLowLabel")[2], CP932("取消"));
  EXPECT_EQ(race.Family("FukuOzHighLabel")[2], CP932("取消"));
  EXPECT_EQ(race.Family("FukuOzHighLabel")[0], "   2.1");
  for (size_t row = 10; row < 18; ++row) {
    EXPECT_EQ(tan[row], "") << row;
    EXPECT_EQ(race.Family("FukuOzLowLabel")[row], "") << row;
  }

  // Win popularity: 1 (3.0), then 2 and 7 (both 4.0; the lower place odds 1.2 of horse 2 first).
  const auto& tan_uma = race.Family("TanNinkiUma");
  const auto& tan_oz = race.Family("TanNinkiOz");
  ASSERT_EQ(tan_uma.size(), 18u);
  EXPECT_EQ(tan_uma[0], " 1");
  EXPECT_EQ(tan_oz[0], "  3.0");
  EXPECT_EQ(tan_uma[1], " 2");
  EXPECT_EQ(tan_uma[2], " 7");
  EXPECT_EQ(tan_oz[2], "  4.0");
  EXPECT_EQ(tan_uma[8], "10");
  EXPECT_EQ(tan_oz[8], " 12.0");
  EXPECT_EQ(tan_uma[9], "") << "nine runners: the withdrawn horse has no row";
  EXPECT_EQ(race.Family("FukuNinkiUma")[0], " 1");
  EXPECT_EQ(race.Family("FukuNinkiOz")[0], "  1.1");
  EXPECT_EQ(race.Family("FukuNinkiUma")[9], "");
  EXPECT_EQ(race.List("UmarenNinkiList").size(), 36u) << "the pairs of the nine runners";

  const auto& umaren = race.Family("UmarenOzLabel");
  EXPECT_EQ(umaren[UmarenIndexOf(1, 3) - 1], CP932("取消"));
  EXPECT_EQ(umaren[UmarenIndexOf(3, 10) - 1], CP932("取消"));
  EXPECT_EQ(umaren[UmarenIndexOf(1, 2) - 1], "  12.0");
  EXPECT_EQ(umaren[UmarenIndexOf(10, 11) - 1], "");
  EXPECT_EQ(umaren[UmarenIndexOf(1, 18) - 1], "");

  for (int q = 1; q <= 18; ++q) EXPECT_EQ(race.model.buttons.srf_enabled[q], q <= 10) << q;
  EXPECT_EQ(race.model.buttons.srf_horse, 1);
  EXPECT_EQ(race.Family("SRF1Label")[0], "2") << "the trio table of horse 1";
}

TEST(OddsTab, PopularityListsCheapestFirstEqualOddsInCombinationOrder) {
  Race race(6);
  race.Acquired(1);
  race.slot.UmarenOz[1][UmarenIndexOf(2, 5)] = 25.1;
  race.slot.UmarenOz[1][UmarenIndexOf(1, 6)] = 8.4;
  race.slot.UmarenOz[1][UmarenIndexOf(1, 2)] = 25.1;
  race.slot.UmarenOz[1][UmarenIndexOf(3, 4)] = 130.0;
  race.slot.UmarenOz[1][UmarenIndexOf(4, 5)] = kOddsWithdrawn;
  race.slot.WideOzLow[1][UmarenIndexOf(4, 6)] = 3.0;
  race.slot.WideOzHigh[1][UmarenIndexOf(4, 6)] = 5.0;
  race.slot.WideOzLow[1][UmarenIndexOf(1, 2)] = 4.5;
  race.slot.WideOzHigh[1][UmarenIndexOf(1, 2)] = 4.6;
  race.slot.WakuOz[1][WakuIndexOf(1, 1)] = 9.9;
  race.slot.WakuOz[1][WakuIndexOf(3, 5)] = 9.8;
  race.Fill(1);

  EXPECT_EQ(race.List("UmarenNinkiList"),
            (std::vector<std::string>{Cp("  1番　 1- 6　   8.4"), Cp("  2番　 1- 2　  25.1"),
                                      Cp("  3番　 2- 5　  25.1"), Cp("  4番　 3- 4　 130.0")}));
  EXPECT_EQ(race.List("WideNinkiList"),
            (std::vector<std::string>{Cp("  1番　 4- 6　   3.0"), Cp("  2番　 1- 2　   4.5")}))
      << "ordered and shown by the low wide odds";
  EXPECT_EQ(race.List("WakuNinkiList"),
            (std::vector<std::string>{Cp("  1番　 3- 5　   9.8"), Cp("  2番　 1- 1　   9.9")}));
}

// "２回目" down without a second snapshot: every table and list is empty, the trio page keeps its
// horse numbers and its buttons.
TEST(OddsTab, MissingSecondSnapshotLeavesTheTabEmpty) {
  Race race(8);
  race.Acquired(1);
  for (int h = 1; h <= 8; ++h) race.Horse(1, h, 2.0 * h, 1.2 * h, 1.5 * h);
  for (int c = 1; c <= kUmarenCount; ++c) race.slot.UmarenOz[1][c] = 10.0;
  for (int c = 1; c <= kWakuCount; ++c) race.slot.WakuOz[1][c] = 5.0;
  for (int c = 1; c <= kSRFCount; ++c) race.slot.SRFOz[1][c] = 50.0;
  race.Fill(1);  // the first snapshot leaves texts behind
  ASSERT_EQ(race.Family("labe")[0], "   2.0");
  ASSERT_EQ(race.Family("HikakuWakuKumi")[0], "1-2");

  race.Fill(2);
  for (const auto& [name, texts] : race.model.families) {
    if (name == "SRF1Label" || name == "SRF2Label") continue;
    for (const std::string& text : texts) EXPECT_EQ(text, "") << name;
  }
  for (const auto& [name, tints] : race.model.family_colors)
    for (const auto& tint : tints) EXPECT_FALSE(tint.has_value()) << name;
  for (const char* list : {"UmarenNinkiList", "WideNinkiList", "WakuNinkiList"})
    EXPECT_TRUE(race.List(list).empty()) << list;
  EXPECT_EQ(race.Family("SRF1Label")[0], "2");
  EXPECT_EQ(race.Family("SRF2Label")[0], "3");
  for (int q = 1; q <= 8; ++q) EXPECT_TRUE(race.model.buttons.srf_enabled[q]) << q;
}

TEST(OddsTab, ComparisonColoursRedWhereTheBracketPaysMore) {
  Race race(16);  // two horses per bracket: 1-2 bracket 1, 3-4 bracket 2, ...
  race.Acquired(1);
  race.slot.WakuOz[1][WakuIndexOf(1, 2)] = 12.0;
  race.slot.WakuOz[1][WakuIndexOf(1, 1)] = 30.0;
  race.slot.UmarenOz[1][UmarenIndexOf(1, 3)] = 10.0;  // bracket 1-2 pays more: red
  race.slot.UmarenOz[1][UmarenIndexOf(2, 4)] = 12.0;  // equal: green
  race.slot.UmarenOz[1][UmarenIndexOf(1, 4)] = 15.0;  // bracket pays less: green
  race.slot.UmarenOz[1][UmarenIndexOf(1, 2)] = kOddsWithdrawn;  // bracket 1-1 has odds, no pair
  race.Fill(1);

  struct Case {
    int a, b;
    const char* umaren;  // UTF-8
    const char* waku;
    const char* kumi;
    std::optional<Color> tint;
  } cases[] = {
      {1, 3, "  10.0", "  12.0", "1-2", colors::kRed},
      {2, 4, "  12.0", "  12.0", "1-2", colors::kLime},
      {1, 4, "  15.0", "  12.0", "1-2", colors::kLime},
      {1, 2, "取消", "", "", std::nullopt},
      {3, 5, "", "", "", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.a) + "-" + std::to_string(k.b));
    const size_t i = static_cast<size_t>(UmarenIndexOf(k.a, k.b) - 1);
    EXPECT_EQ(race.Family("HikakuUmarenOz")[i], Cp(k.umaren));
    EXPECT_EQ(race.Family("HikakuWakuOz")[i], k.waku);
    EXPECT_EQ(race.Family("HikakuWakuKumi")[i], k.kumi);
    for (const char* family : {"HikakuUmarenOz", "HikakuWakuOz", "HikakuWakuKumi"})
      EXPECT_EQ(race.model.family_colors.at(family)[i], k.tint) << family;
  }
}

// Column p of the trio page is headed by the p-th horse other than q and lists the later ones
// below it; each cell's odds are those of the sorted triple. The odds of every trio are set to its
// index, so a cell shows which combination it looked up.
TEST(OddsTab, TrioTableOfOneFirstHorse) {
  struct Case {
    int q;
    std::vector<int> heads;     // first and last column headers
    int first_third, last_third;  // third horse of the first and last cell
    int first_index, last_index;  // trio index of the first and last cell
  } cases[] = {
      {1, {2, 17}, 3, 18, SRFIndexOf(1, 2, 3), SRFIndexOf(1, 17, 18)},
      {5, {1, 17}, 2, 18, SRFIndexOf(1, 2, 5), SRFIndexOf(5, 17, 18)},
      {18, {1, 16}, 2, 17, SRFIndexOf(1, 2, 18), SRFIndexOf(16, 17, 18)},
  };
  Race race(18);
  race.Acquired(2);
  for (int c = 1; c <= kSRFCount; ++c) race.slot.SRFOz[2][c] = c;
  race.slot.SRFOz[2][SRFIndexOf(16, 17, 18)] = kOddsWithdrawn;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    race.Trio(k.q, 2);
    const auto& heads = race.Family("SRF1Label");
    const auto& thirds = race.Family("SRF2Label");
    const auto& odds = race.Family("SRFOzLabel");
    ASSERT_EQ(heads.size(), 16u);
    ASSERT_EQ(thirds.size(), 136u);
    EXPECT_EQ(heads.front(), std::to_string(k.heads[0]));
    EXPECT_EQ(heads.back(), std::to_string(k.heads[1]));
    EXPECT_EQ(thirds.front(), std::to_string(k.first_third));
    EXPECT_EQ(thirds.back(), std::to_string(k.last_third));
    EXPECT_EQ(odds.front(), Format("%6.1f", static_cast<double>(k.first_index)));
    const std::string last = k.last_index == SRFIndexOf(16, 17, 18)
                                 ? std::string(CP932("取消"))
                                 : Format("%6.1f", static_cast<double>(k.last_index));
    EXPECT_EQ(odds.back(), last);
    // Each column holds the horses after its header: 16 cells, then 15, ... then 1.
    size_t cell = 0;
    for (size_t p = 0; p < 16; ++p) {
      const int head = std::stoi(heads[p]);
      for (size_t n = 0; n < 16 - p; ++n, ++cell) {
        const int third = std::stoi(thirds[cell]);
        EXPECT_GT(third, head);
        EXPECT_NE(third, k.q);
      }
    }
    EXPECT_EQ(cell, 136u);
  }
  // Column 4 of horse 5 is headed 4 and starts with 6: the trio 4-5-6.
  race.Trio(5, 2);
  EXPECT_EQ(race.Family("SRF1Label")[3], "4");
  const size_t cell = 16 + 15 + 14;
  EXPECT_EQ(race.Family("SRF2Label")[cell], "6");
  EXPECT_EQ(race.Family("SRFOzLabel")[cell], Format("%6.1f", static_cast<double>(SRFIndexOf(4, 5, 6))));

  race.Trio(5, 1);  // the first snapshot has no trio odds
  for (const std::string& text : race.Family("SRFOzLabel")) EXPECT_EQ(text, "");
  EXPECT_EQ(race.Family("SRF2Label")[cell], "6");
}

TEST(OddsTab, NothingHappensForARaceWithoutHorses) {
  Race race(0);
  race.Fill(1);
  EXPECT_TRUE(race.model.families.empty());
  EXPECT_TRUE(race.model.lists.empty());
  for (int q = 1; q <= 18; ++q) EXPECT_FALSE(race.model.buttons.srf_enabled[q]);
}

}  // namespace
}  // namespace torvane
