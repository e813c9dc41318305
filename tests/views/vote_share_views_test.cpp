// The vote-share tab: shares and indicators of both snapshots with their differences, the
// popularity pages with the bracket colours, a horse withdrawn before the second snapshot, a race
// without a second snapshot and the bracket basis of small fields before 2005.
#include <gtest/gtest.h>

#include <set>

#include "analysis/derivation.h"
#include "racing/records.h"
#include "views/vote_share_views.h"

namespace torvane {
namespace {

struct Odds {
  double tan, fuku;
};

// A meeting day whose races are built from win, place, bracket and quinella odds and derived as a
// day load would.
struct Day {
  std::unique_ptr<DayData> day = NewDayData();
  RaceModel model;

  explicit Day(bool post2005 = true) { day->Post2005 = post2005; }

  RaceSlot& Race(int slot, int horses) {
    RaceSlot& r = day->Slots[slot];
    r.RacePresent = true;
    r.HorseCount = "0" + std::to_string(horses);
    for (int s = 1; s <= kSnapshots; ++s) {
      for (int h = 1; h <= horses; ++h) r.TanOz[s][h] = r.FukuOzLow[s][h] = kOddsEmpty;
      for (double& x : r.WakuOz[s]) x = kOddsEmpty;
      for (double& x : r.UmarenOz[s]) x = kOddsEmpty;
    }
    return r;
  }
  static void Horses(RaceSlot& r, int s, std::initializer_list<Odds> odds) {
    r.OzPresent[kO1][s] = true;
    int h = 1;
    for (Odds o : odds) {
      r.TanOz[s][h] = o.tan;
      r.FukuOzLow[s][h] = r.FukuOzHigh[s][h] = o.fuku;
      ++h;
    }
  }
  // Every quinella pair of the runners at the same odds; pairs with a withdrawn horse withdrawn.
  static void Quinella(RaceSlot& r, int s, double odds, int withdrawn = 0) {
    r.OzPresent[kO2][s] = true;
    const int n = r.Horses();
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        r.UmarenOz[s][UmarenIndexOf(i, j)] = (i == withdrawn || j == withdrawn) ? kOddsWithdrawn : odds;
  }
  void Show(int slot) {
    Deriver deriver;
    deriver.DeriveSlot(*day, slot);
    FillVoteShareTab(model, RaceContext{*day, slot, nullptr, 2026});
  }
  const std::vector<std::string>& Family(const std::string& name) const {
    return model.families.at(name);
  }
};

// Five horses; horse 4 is withdrawn before the second snapshot, horse 5 has no place odds there.
TEST(VoteShareTab, SharesIndicatorsAndDifferencesByHorse) {
  Day d;
  RaceSlot& r = d.Race(0, 5);
  Day::Horses(r, 1, {{2.0, 1.0}, {4.0, 1.6}, {8.0, 2.0}, {10.0, 2.5}, {16.0, 4.0}});
  Day::Horses(r, 2, {{2.5, 1.0}, {4.0, 2.0}, {5.0, 2.0}, {kOddsWithdrawn, kOddsWithdrawn},
                     {16.0, kOddsEmpty}});
  Day::Quinella(r, 1, 15.0);     // 2.5 per pair: 10.0 per horse
  Day::Quinella(r, 2, 15.0, 4);  // three pairs left per horse: 7.5
  d.Show(0);

  struct Row {
    int h;
    // columns 1回目, 2回目, 1回目－2回目 of: win share, quinella share, 単連度合値, 軸馬適正値
    const char* tan[3];
    const char* umaren[3];
    const char* rendo[3];
    const char* jiku[3];
  } rows[] = {
      {1, {" 40.0", " 32.0", "  8.0"}, {" 10.0", "  7.5", "  2.5"}, {" 30.0", " 24.5", "  5.5"},
       {"  2.0", "  2.5", " -0.5"}},
      {2, {" 20.0", " 20.0", "  0.0"}, {" 10.0", "  7.5", "  2.5"}, {" 10.0", " 12.5", " -2.5"},
       {"  2.5", "  2.0", "  0.5"}},
      {3, {" 10.0", " 16.0", " -6.0"}, {" 10.0", "  7.5", "  2.5"}, {"  0.0", "  8.5", " -8.5"},
       {"  4.0", "  2.5", "  1.5"}},
      {4, {"  8.0", "", ""}, {" 10.0", "", ""}, {" -2.0", "", ""}, {"  4.0", "", ""}},
      {5, {"  5.0", "  5.0", "  0.0"}, {" 10.0", "  7.5", "  2.5"}, {" -5.0", " -2.5", " -2.5"},
       {"  4.0", " -1.0", ""}},  // no place odds: the stored -1.0, no difference
  };
  const char* families[4][3] = {
      {"Tokuhyo1T", "Tokuhyo2T", "TokuhyoSaT"},
      {"Tokuhyo1U", "Tokuhyo2U", "TokuhyoSaU"},
      {"Tanrendoai1_", "Tanrendoai2_", "TanrendoaiSa_"},
      {"JikuumaTekisei1_", "JikuumaTekisei2_", "JikuumaTekiseiSa_"},
  };
  for (const Row& row : rows) {
    const char* const* want[4] = {row.tan, row.umaren, row.rendo, row.jiku};
    for (int f = 0; f < 4; ++f)
      for (int col = 0; col < 3; ++col)
        EXPECT_EQ(d.Family(families[f][col])[static_cast<size_t>(row.h - 1)], want[f][col])
            << families[f][col] << " horse " << row.h;
  }
  for (int f = 0; f < 4; ++f)
    for (int col = 0; col < 3; ++col) {
      ASSERT_EQ(d.Family(families[f][col]).size(), 18u);
      EXPECT_EQ(d.Family(families[f][col])[5], "") << "rows after the field stay empty";
    }
}

TEST(VoteShareTab, PopularityPagesAndBracketColours) {
  Day d;
  RaceSlot& r = d.Race(0, 5);
  Day::Horses(r, 1, {{2.0, 1.0}, {4.0, 1.6}, {8.0, 2.0}, {10.0, 2.5}, {16.0, 4.0}});
  Day::Horses(r, 2, {{2.5, 1.0}, {4.0, 2.0}, {5.0, 2.0}, {kOddsWithdrawn, kOddsWithdrawn},
                     {16.0, kOddsEmpty}});
  Day::Quinella(r, 1, 15.0);
  Day::Quinella(r, 2, 15.0, 4);
  // Brackets (one horse each in a field of five): 1 and 2 share 7.5, 3 and 4 share 5.0.
  r.WakuOz[1][WakuIndexOf(1, 2)] = 5.0;
  r.WakuOz[1][WakuIndexOf(3, 4)] = 7.5;
  d.Show(0);

  using Texts = std::vector<std::string>;
  EXPECT_EQ(d.Family("TokTan1j_"), (Texts{" 1", " 2", " 3", " 4", " 5", "", "", "", "", "", "", "",
                                         "", "", "", "", "", ""}));
  EXPECT_EQ(d.Family("TokTan1_")[0], " 40.0");
  EXPECT_EQ(d.Family("TokTan2j_")[3], " 5") << "the withdrawn horse has no row";
  EXPECT_EQ(d.Family("TokTan2_")[3], "  5.0");
  EXPECT_EQ(d.Family("TokTan2j_")[4], "");
  // Equal quinella shares: the higher horse number ranks better.
  EXPECT_EQ(d.Family("TokRen1j_")[0], " 5");
  EXPECT_EQ(d.Family("TokRen1j_")[4], " 1");
  EXPECT_EQ(d.Family("TokRen1_")[4], " 10.0");
  EXPECT_EQ(d.Family("TokRen2j_")[0], " 5");
  EXPECT_EQ(d.Family("TokRen2j_")[3], " 1");
  EXPECT_EQ(d.Family("TokRen2j_")[4], "");

  EXPECT_EQ(d.Family("Tokuhyo1Wak"), (Texts{"  7.5", "  7.5", "  5.0", "  5.0", "", "", "", ""}));
  EXPECT_EQ(d.Family("TokuhyoWakSa"), Texts(8)) << "no bracket odds in the second snapshot";
  EXPECT_EQ(d.Family("TokWak1j_"), (Texts{" 2", " 1", " 4", " 3", "", "", "", ""}))
      << "equal shares: the higher bracket number first";
  EXPECT_EQ(d.Family("TokWak1_"), (Texts{"  7.5", "  7.5", "  5.0", "  5.0", "", "", "", ""}));
  const Color info = Color::InfoBackground();
  EXPECT_EQ(d.model.family_colors.at("TokWak1j_"),
            (std::vector<std::optional<Color>>{colors::kGrey, colors::kWhite, colors::kBlue,
                                               colors::kRed, info, info, info, info}));
  EXPECT_EQ(d.model.family_colors.at("TokWak2j_"), std::vector<std::optional<Color>>(8, info));
}

// A race without a second snapshot shown after a larger race: only the first-snapshot columns
// hold values; the previous race's rows and second-snapshot texts are gone.
TEST(VoteShareTab, RaceWithoutSecondSnapshotAfterAnotherRace) {
  Day d;
  RaceSlot& big = d.Race(0, 9);
  for (int s = 1; s <= 2; ++s) {
    Day::Horses(big, s, {{2.0, 1.1}, {3.0, 1.2}, {4.0, 1.3}, {5.0, 1.4}, {6.0, 1.5}, {7.0, 1.6},
                         {8.0, 1.7}, {9.0, 1.8}, {10.0, 1.9}});
    Day::Quinella(big, s, 20.0);
    big.WakuOz[s][WakuIndexOf(1, 8)] = 9.0;
  }
  d.Show(0);
  ASSERT_EQ(d.Family("TokuhyoSaT")[8], "  0.0");
  ASSERT_EQ(d.model.family_colors.at("TokWak2j_")[0], colors::kPink);

  RaceSlot& small = d.Race(1, 3);
  Day::Horses(small, 1, {{2.0, 1.1}, {4.0, 1.5}, {8.0, 2.0}});
  d.Show(1);
  // No quinella odds either: no quinella shares and no 単連度合値 (never computed).
  const std::set<std::string> first_snapshot = {"Tokuhyo1T", "JikuumaTekisei1_", "TokTan1j_",
                                                 "TokTan1_"};
  for (const auto& [name, texts] : d.model.families)
    for (size_t row = 0; row < texts.size(); ++row)
      EXPECT_EQ(texts[row].empty(), !(first_snapshot.count(name) && row < 3))
          << name << " row " << row << " '" << texts[row] << "'";
  EXPECT_EQ(d.Family("Tokuhyo1T")[0], " 40.0");
  EXPECT_EQ(d.model.family_colors.at("TokWak2j_"),
            std::vector<std::optional<Color>>(8, Color::InfoBackground()));
}

// Before 2005 a field of eight or fewer stands on the bracket quinella: the quinella columns show
// the bracket shares (one horse per bracket).
TEST(VoteShareTab, BracketBasisShowsBracketSharesInTheQuinellaColumns) {
  Day d(/*post2005=*/false);
  RaceSlot& r = d.Race(0, 6);
  Day::Horses(r, 1, {{2.0, 1.1}, {4.0, 1.5}, {8.0, 2.0}, {9.0, 2.0}, {10.0, 2.0}, {12.0, 3.0}});
  Day::Quinella(r, 1, 1.5);  // quinella odds are there but not used
  r.WakuOz[1][WakuIndexOf(1, 2)] = 3.0;   // 12.5 for brackets 1 and 2
  r.WakuOz[1][WakuIndexOf(2, 3)] = 7.5;   // 5.0 for brackets 2 and 3
  r.WakuOz[1][WakuIndexOf(4, 5)] = 7.5;   // 5.0 for brackets 4 and 5
  r.WakuOz[1][WakuIndexOf(5, 6)] = 15.0;  // 2.5 for brackets 5 and 6
  d.Show(0);

  using Texts = std::vector<std::string>;
  const Texts shares = {" 12.5", " 17.5", "  5.0", "  5.0", "  7.5", "  2.5"};
  const Texts& umaren = d.Family("Tokuhyo1U");
  EXPECT_EQ(Texts(umaren.begin(), umaren.begin() + 6), shares);
  const Texts& waku = d.Family("Tokuhyo1Wak");
  EXPECT_EQ(Texts(waku.begin(), waku.begin() + 6), shares);
  const Texts& ranked = d.Family("TokRen1j_");
  EXPECT_EQ(Texts(ranked.begin(), ranked.begin() + 6), (Texts{" 2", " 1", " 5", " 4", " 3", " 6"}));
  EXPECT_EQ(d.Family("TokRen1_")[0], " 17.5");
  EXPECT_EQ(d.Family("Tanrendoai1_")[0], " 27.5") << "win share 40.0 less the bracket share";
}

}  // namespace
}  // namespace torvane
