// The popularity combination tables: labelled positions one row each with the combination's odds
// of the chosen snapshot, the circled ranks of its horses in four orders with their verdicts, the
// bracket-quinella stand-in on the bracket basis, and a table of k + 1 rows.
#include "analysis/popularity_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/day_data.h"

namespace torvane {
namespace {

// Names of the five tables; each gets a one-row header so a test can tell the kept header from the
// rows a fill writes.
const char* const kTables[] = {"StringGrid7", "StringGrid4", "StringGrid5", "StringGrid6",
                               "StringGrid8"};

// One present race whose analysis fields are written directly, with no derivation; UmarenBasis
// starts true and the bracket test turns it off.
struct Race {
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& r = day->Slots[0];
  RaceAnalysis& a = day->Analysis[0];
  RaceModel model;

  explicit Race(int horses) {
    r.RacePresent = true;
    // Two-digit horse count, e.g. 6 gives "06".
    r.HorseCount = Format("%02d", horses);
    a.UmarenBasis = true;
    for (const char* name : kTables) {
      Grid& g = model.GridNamed(name);
      // Header row of eleven cells marked "HEAD"; a fill must keep row 0 and replace only the rows
      // below it.
      g.assign(1, std::vector<std::string>(11));
      g[0][0] = "HEAD";
    }
  }
  // Horse h's ranks in snapshot s: win, place low, place high, quinella share.
  void Ranks(int s, int h, int tan, int fuku, int fuku_high, int share) {
    a.TanNinki[s][h] = tan;
    a.FukuNinki[s][h] = fuku;
    a.FukuHighNinki[s][h] = fuku_high;
    a.UmarenTokuhyoNinki[s][h] = share;
  }
  void Fill(int s) { FillCombinationTables(model, RaceContext{*day, 0, nullptr, 2026}, s); }
  const Grid& Table(const char* name) { return model.grids.at(name); }
};

// Converts UTF-8 cells to CP932, the encoding the grids hold.
std::vector<std::string> Row(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* t : utf8) out.push_back(Utf8ToCp932Lossy(t));
  return out;
}

TEST(CombinationTables, QuinellaRowsShowOddsRanksAndVerdicts) {
  Race race(6);
  // Horse 1: ranks 1, 2, 7, 1; horse 2: 6, 3, 1, 2; horse 3 has no ranks at all (0).
  race.Ranks(1, 1, 1, 2, 7, 1);
  race.Ranks(1, 2, 6, 3, 1, 2);
  const int c12 = UmarenIndexOf(1, 2), c13 = UmarenIndexOf(1, 3);
  race.a.UmarenNinkiJun[1][1] = UmarenLabel(c12);
  race.a.UmarenNinkiJun[1][2] = UmarenLabel(c13);
  race.r.UmarenOz[1][c12] = 3.5;
  race.r.UmarenOz[1][c13] = 123.4;
  race.Fill(1);

  const Grid& g = race.Table("StringGrid7");
  ASSERT_EQ(g.size(), 3u) << "two labelled positions: k + 1 rows";
  EXPECT_EQ(g[0][0], "HEAD");
  // Cells: running count, label, odds, then four rank pairs each with a verdict; win ranks 1 and 6
  // give ×, place-low 2 and 3 give ○, place-high 7 and 1 give ×, shares 1 and 2 give ○.
  EXPECT_EQ(g[1], Row({"  1", " 1- 2", "   3.5", "①-⑥", "×", "②-③", "○", "⑦-①", "×", "①-②", "○"}));
  // A missing rank shows "－" and does not by itself make the verdict "×".
  EXPECT_EQ(g[2], Row({"  2", " 1- 3", " 123.4", "①-－", "○", "②-－", "○", "⑦-－", "×", "①-－", "○"}));
}

// On the bracket basis the label is used as is, the odds come from WakuOz of the same numbers, and
// an empty label at position 2 takes no row.
TEST(CombinationTables, BracketBasisShowsBracketOddsAndSkipsUnlabelledPositions) {
  Race race(6);
  race.a.UmarenBasis = false;
  // The bracket order: " 3- 5", a same-bracket pair (no label), " 2- 5".
  race.a.UmarenNinkiJun[1][1] = " 3- 5";
  race.a.UmarenNinkiJun[1][3] = " 2- 5";
  race.r.WakuOz[1][WakuIndexOf(3, 5)] = 2.1;
  race.r.WakuOz[1][WakuIndexOf(2, 5)] = 8.4;
  race.r.UmarenOz[1][UmarenIndexOf(3, 5)] = 99.9;  // not shown on this basis
  race.Fill(1);

  const Grid& g = race.Table("StringGrid7");
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1][0], "  1");
  // 2.1 from WakuOz, not the 99.9 quinella odds.
  EXPECT_EQ(g[1][2], "   2.1");
  EXPECT_EQ(g[2][0], "  2") << "the running count, not the position";
  EXPECT_EQ(g[2][1], " 2- 5");
  EXPECT_EQ(g[2][2], "   8.4");
}

// Each table reads its own labels and odds of the chosen snapshot.
TEST(CombinationTables, EveryTableReadsItsOwnOrderAndOddsOfTheSnapshot) {
  struct Case {
    const char* grid;
    std::function<void(Race&, int s, double odds)> set;
    const char* label;
  };
  // Each setter writes a label at position 1 and the odds of one snapshot; called for snapshots 1
  // and 2 with different odds, so the shown value tells which was read.
  const Case cases[] = {
      {"StringGrid7",
       [](Race& x, int s, double o) {
         x.a.UmarenNinkiJun[s][1] = " 2- 4";
         x.r.UmarenOz[s][UmarenIndexOf(2, 4)] = o;
       },
       " 2- 4"},
      {"StringGrid4",
       [](Race& x, int s, double o) {
         x.a.WideLowNinkiJun[s][1] = " 2- 4";
         x.r.WideOzLow[s][UmarenIndexOf(2, 4)] = o;
       },
       " 2- 4"},
      {"StringGrid5",
       [](Race& x, int s, double o) {
         x.a.WideHighNinkiJun[s][1] = " 2- 4";
         x.r.WideOzHigh[s][UmarenIndexOf(2, 4)] = o;
       },
       " 2- 4"},
      {"StringGrid6",
       [](Race& x, int s, double o) {
         x.a.UmatanNinkiJun[s][1] = " 4- 2";
         x.r.UmatanOz[s][UmatanIndexOf(4, 2)] = o;
       },
       " 4- 2"},
      {"StringGrid8",
       [](Race& x, int s, double o) {
         x.a.SRFNinkiJun[s][1] = " 2- 4- 5";
         x.r.SRFOz[s][SRFIndexOf(2, 4, 5)] = o;
       },
       " 2- 4- 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    Race race(8);
    c.set(race, 1, 12.5);
    c.set(race, 2, 1234.5);
    race.Fill(2);
    const Grid& g = race.Table(c.grid);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1][1], c.label);
    // Snapshot 2's 1234.5, six characters wide, not snapshot 1's 12.5.
    EXPECT_EQ(g[1][2], "1234.5");
    // The four other tables get no labels and keep only their header.
    for (const char* other : kTables)
      if (std::string(other) != c.grid) {
        EXPECT_EQ(race.Table(other).size(), 1u) << other;
      }
  }
}

// Trio 1-2-3 has win ranks 1, 5, 3, all within five, so ○; trio 1-2-7 has win ranks 1, 5, 6, so ×.
TEST(CombinationTables, TrioVerdictNeedsAllThreeRanksWithinFive) {
  Race race(8);
  race.Ranks(1, 1, 1, 1, 1, 1);
  race.Ranks(1, 2, 5, 5, 5, 5);
  race.Ranks(1, 3, 3, 3, 3, 3);
  race.Ranks(1, 7, 6, 4, 4, 4);
  race.a.SRFNinkiJun[1][1] = SRFLabel(SRFIndexOf(1, 2, 3));
  race.a.SRFNinkiJun[1][2] = SRFLabel(SRFIndexOf(1, 2, 7));
  race.Fill(1);
  const Grid& g = race.Table("StringGrid8");
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1][3], CP932("①-⑤-③"));
  EXPECT_EQ(g[1][4], CP932("○"));
  EXPECT_EQ(g[2][3], CP932("①-⑤-⑥"));
  EXPECT_EQ(g[2][4], CP932("×"));
  EXPECT_EQ(g[2][6], CP932("○")) << "place ranks 1, 5, 4";
}

// The second fill finds no labels for snapshot 2 and must clear the body rows the first fill
// wrote.
TEST(CombinationTables, WithoutTheSecondSnapshotItsButtonShowsEmptyTables) {
  Race race(6);
  race.a.UmarenNinkiJun[1][1] = " 1- 2";
  race.a.SRFNinkiJun[1][1] = " 1- 2- 3";
  race.Fill(1);
  ASSERT_EQ(race.Table("StringGrid7").size(), 2u);
  race.Fill(2);
  for (const char* name : kTables) {
    SCOPED_TRACE(name);
    ASSERT_EQ(race.Table(name).size(), 1u) << "rows of the previous fill are gone";
    EXPECT_EQ(race.Table(name)[0][0], "HEAD");
  }
}

}  // namespace
}  // namespace torvane
