// The analysis step: the table rows of the working snapshot, the top-horse share, the A and X
// signals, the frequency marks, the clearing of every output, the results window, and the sort
// buttons (checked against the quicksort the window runs).
#include "analysis/analysis_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_race_fixture.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/signal_horse_list.h"
#include "support/records.h"

namespace torvane {
namespace {

using test::AnalysisRace;
using Row = std::vector<std::string>;

// Reads one column from row 1 downward, since row 0 holds the headings; a grid the model lacks
// gives an empty list instead of throwing.
std::vector<std::string> Column(const RaceModel& model, std::string_view grid, size_t col) {
  std::vector<std::string> out;
  const Grid* g = model.FindGrid(grid);
  for (size_t row = 1; g && row < g->size(); ++row) out.emplace_back(model.Cell(grid, row, col));
  return out;
}

// Horse 4 is withdrawn in snapshot 2 only, so its blank figures show that the rows come from
// snapshot 2; horse 2's weight "000" and horse 1's top-20 count of 6 check the weight blank and
// the count cell.
TEST(AnalysisStep, RowsShowTheSecondSnapshotAndAWithdrawnHorseKeepsOnlyItsCard) {
  AnalysisRace race(10, 2);
  race.Withdrawn(2, 4);  // still ranked in the first snapshot
  race.r.Weight[2] = "000";
  race.a.Umaren20[2][1] = 6;
  race.Run();

  const Grid& t = race.model.grids.at("StringGrid10");
  ASSERT_EQ(t.size(), 11u);
  // Horse 1 of the second snapshot: odds 3.0 / 2.5, shares 80 / 3.
  EXPECT_EQ(t[1], (Row{"1", " 1", "", "HORSE01  ", "JOCKEY  ", "55.0", "   3.0", "   2.5", "  26.7",
                       "  26.7", " 6", " 1", " 1", " 1", ""}));
  // A weight of "000" becomes three spaces, the same width as "55.0" minus its point, not a
  // figure.
  EXPECT_EQ(t[2][5], "   ") << "no weight";
  // The withdrawn horse keeps its bracket, number, name, jockey and weight; every odds, share,
  // count and rank cell is empty.
  EXPECT_EQ(t[4], (Row{"4", " 4", "", "HORSE04  ", "JOCKEY  ", "55.0", "", "", "", "", "", "", "",
                       "", ""}));
  // Withdrawn moves horses 5..10 from ranks 5..10 up to 4..9, so horse 5 shows rank 4.
  EXPECT_EQ(t[5][11], " 4") << "ranks close up behind the withdrawn horse";
  // Ten horses give brackets 1 to 6 with one horse each, then 7 and 8 with two each.
  EXPECT_EQ(Column(race.model, "StringGrid10", 0),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "7", "8", "8"}));

  const Grid& shot = race.model.grids.at("StringGrid14");
  ASSERT_EQ(shot.size(), 11u);
  // Horse 1's count of 6 gives the three-star mark in column 3 of the snapshot grid.
  EXPECT_EQ(shot[1], (Row{"1", " 1", "", "***", "", "HORSE01  "}));
  EXPECT_EQ(shot[4], (Row{"4", " 4", "", "", "", "HORSE04  "})) << "no frequency mark";
}

TEST(AnalysisStep, FrequencyMarksFollowTheTopTwentyCount) {
  const struct {
    int count;
    const char* mark;
  } cases[] = {{0, ""}, {1, "*  "}, {2, "*  "}, {3, "** "}, {5, "** "}, {6, "***"}, {11, "***"}};
  AnalysisRace race(7, 1);
  // Horse i + 1 gets case i, so row i + 1 of the snapshot grid must show that case's mark.
  for (int i = 0; i < 7; ++i) race.a.Umaren20[1][i + 1] = cases[i].count;
  race.Run();
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(race.Cell("StringGrid14", i + 1, 3), cases[i].mark) << cases[i].count;
}

TEST(AnalysisStep, OnlyTheFirstSnapshotLeavesTheRaceSignalsCleared) {
  AnalysisRace race(8, 1);
  // Figures that would give an axis, a ※ horse, an MR signal and a signal-horse hit.
  race.Ranked(1, 3, 1.8, 1.1, 1);
  race.a.Umaren20[1][3] = 15;
  race.a.Umaren20[1][5] = 14;
  SignalHorseList list;
  list.Add("HORSE03");
  race.Run(&list);

  EXPECT_EQ(race.Cell("StringGrid10", 3, 6), "   1.8") << "the table shows the first snapshot";
  for (const char* label : {"jikuLabel", "StaticText8", "Label1656", "Label1658", "StaticText11",
                            "StaticText12", "StaticText13", "StaticText19", "StaticText20"})
    EXPECT_EQ(race.Label(label), "") << label;
  for (const char* grid : {"StringGrid11", "StringGrid12", "StringGrid13"}) {
    const Grid& g = race.model.grids.at(grid);
    ASSERT_EQ(g.size(), 2u) << grid;
    // Each cleared grid shrinks to one data row: an empty first cell and a full-width space in the
    // other two.
    EXPECT_EQ(g[1], (Row{"", std::string(CP932("　")), std::string(CP932("　"))})) << grid;
  }
  EXPECT_EQ(Column(race.model, "StringGrid10", 14), std::vector<std::string>(8, ""));
  EXPECT_EQ(Column(race.model, "StringGrid10", 2), std::vector<std::string>(8, ""));
  EXPECT_EQ(Column(race.model, "StringGrid14", 2), std::vector<std::string>(8, ""));
}

// The first run is checked to fill the outputs, so the empty results of the second run show they
// are wiped, not merely never written.
TEST(AnalysisStep, WithoutAnySnapshotEveryOutputIsCleared) {
  AnalysisRace race(8, 2);
  race.Ranked(2, 3, 1.8, 1.1, 1);
  race.a.Umaren20[2][3] = 7;
  race.a.Umaren20[2][1] = 3;
  race.a.Tanrendoai[2][2] = 1.5;
  race.Run();
  ASSERT_NE(race.Label("jikuLabel"), "");
  ASSERT_NE(race.Label("ALabel"), "");
  ASSERT_NE(race.Label("StaticText16"), "");
  ASSERT_EQ(race.model.families.at("KekkaDlgTan").size(), 3u);

  // Dropping both win snapshots is the only change between the two runs.
  race.r.OzPresent[kO1][1] = race.r.OzPresent[kO1][2] = false;
  race.Run();
  for (const char* label : {"StaticText14", "StaticText15", "StaticText16", "ALabel", "XLabel",
                            "jikuLabel", "StaticText19", "StaticText20", "StaticText8"})
    EXPECT_EQ(race.Label(label), "") << label;
  for (const char* grid : {"StringGrid10", "StringGrid14"})
    for (size_t row = 1; row < race.model.grids.at(grid).size(); ++row)
      for (const std::string& cell : race.model.grids.at(grid)[row]) EXPECT_EQ(cell, "") << grid;
  // StringGrid13 is back to a single data row holding a full-width space, whatever the first run
  // put there.
  EXPECT_EQ(race.model.grids.at("StringGrid13")[1][1], CP932("　"));
  EXPECT_EQ(race.model.grids.at("StringGrid13").size(), 2u);
  // Each family whose name starts with KekkaDlg must hold only empty text, although the first run
  // gave the win list three entries.
  for (const auto& [name, texts] : race.model.families) {
    if (name.rfind("KekkaDlg", 0) != 0) continue;
    for (const std::string& text : texts) EXPECT_EQ(text, "") << name;
  }
}

TEST(AnalysisStep, TopHorseShare) {
  {
    SCOPED_TRACE("the three favourites reach 70 % exactly");
    AnalysisRace race(16, 1);
    // Horses 1..5 get these shares and the rest keep 80 / (2 + h), none above 10; 30 + 25 = 55.0
    // is the top two, 30 + 25 + 15 = 70.0 the top three, and three horses are counted, so a sum
    // equal to 70 counts as reaching it.
    const double shares[] = {30, 25, 15, 10, 5};
    for (int h = 1; h <= 5; ++h) race.a.TanTokuhyo[1][h] = shares[h - 1];
    race.Run();
    EXPECT_EQ(race.Label("StaticText14"), std::string(" 55.0") + std::string(CP932("％")));
    EXPECT_EQ(race.Label("StaticText15"), std::string(" 70.0") + std::string(CP932("％")));
    EXPECT_EQ(race.Label("StaticText16"), CP932("16頭中 3頭"));
  }
  {
    SCOPED_TRACE("one horse with win odds, short of 70 %: the count is the ranked horses");
    AnalysisRace race(5, 1);
    // Only horse 1 keeps figures; its 40 fills both share labels, and with nothing more to add the
    // count stops at the one ranked horse out of five.
    for (int h = 2; h <= 5; ++h) race.Withdrawn(1, h);
    race.a.TanTokuhyo[1][1] = 40.0;
    race.Run();
    EXPECT_EQ(race.Label("StaticText14"), std::string(" 40.0") + std::string(CP932("％")));
    EXPECT_EQ(race.Label("StaticText15"), race.Label("StaticText14"));
    EXPECT_EQ(race.Label("StaticText16"), CP932("5頭中 1頭"));
  }
  {
    SCOPED_TRACE("no horse with win odds");
    AnalysisRace race(4, 1);
    // With every horse withdrawn the share labels are empty, yet the count label still shows the
    // field size and zero.
    for (int h = 1; h <= 4; ++h) race.Withdrawn(1, h);
    race.Run();
    EXPECT_EQ(race.Label("StaticText14"), "");
    EXPECT_EQ(race.Label("StaticText15"), "");
    EXPECT_EQ(race.Label("StaticText16"), CP932("4頭中 0頭"));
  }
}

// A is the horse with the largest positive value in snapshot 2 and X the one with the smallest;
// ties go to the lower number, and zero, negatives and kNoTanrendoai are skipped. For {2.5, 0.4,
// 2.5, -3.0}, A is 1 over 3 and X is 2, since -3.0 is not positive.
TEST(AnalysisStep, AAndXSignals) {
  const struct {
    const char* name;
    std::vector<double> tanrendoai;  // horses 1..n
    const char* a;
    const char* x;
  } cases[] = {
      {"tie for the largest: the lower number", {2.5, 0.4, 2.5, -3.0}, " 1", " 2"},
      {"tie for the smallest: the lower number", {0.4, 2.5, 0.4}, " 2", " 1"},
      {"a value never computed takes no part", {1.0, kNoTanrendoai, 0.5}, " 1", " 3"},
      {"one positive value is both", {-1.0, 0.0, 7.5}, " 3", " 3"},
      {"no positive value", {-1.0, 0.0, kNoTanrendoai}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.tanrendoai.size());
    // Two snapshots are set because with only the first the signals stay cleared.
    AnalysisRace race(n, 2);
    for (int h = 1; h <= n; ++h) race.a.Tanrendoai[2][h] = c.tanrendoai[h - 1];
    race.Run();
    const std::string ban(CP932("番"));
    // The label is the two-character number followed by 番, or empty when no horse qualifies.
    EXPECT_EQ(race.Label("ALabel"), *c.a ? c.a + ban : "");
    EXPECT_EQ(race.Label("XLabel"), *c.x ? c.x + ban : "");
  }
}

// The raw records supply the caption, finishing order and win and place payoffs; umaren and wide
// come from the results-tab families set below.
TEST(AnalysisStep, ResultsWindowFromTheRecordsAndTheResultsTab) {
  AnalysisRace race(6, 1);
  {
    DayData& day = *race.day;
    day.BlankRawBuffers();
    const std::string key = test::Key("20150607", "02", 11);
    day.RawRA[0].Assign(test::RaRecord(key, 6));
    // Index 0 is unused; horse 3's blank place and horse 5's "00" keep them out of the order, so
    // places 1 to 4 give horses 2, 4, 1 and 6.
    const char* places[] = {"", "03", "01", "  ", "02", "00", "04"};
    for (int h = 1; h <= 6; ++h) {
      std::string se = test::SeRecord(key, h);
      test::Put(se, se::kFinalPlace, places[h]);
      day.RawSE[0][h].Assign(se);
    }
    std::string hr = test::BlankRecord(RecordKind::HR, key);
    // Payoffs are nine-digit zero-padded fields; the window shows them right-aligned in seven
    // characters without leading zeros, so "000000450" becomes "    450".
    test::Put(hr, hr::kTan.payoff, "000000450");
    test::Put(hr, hr::kFuku.payoff, "000000150");
    // Offsetting by three steps puts 12340 in the fourth place slot, so the place list has four
    // entries while the win list has three.
    test::Put(hr, hr::kFuku.payoff + hr::kFuku.step * 3, "000012340");
    day.RawHR[0].Assign(hr);
  }
  // What the results tab shows (filled earlier by the race selection).
  race.model.Family("KekkaUmaren", 3) = {" 2- 4", "", ""};
  race.model.Family("HaraiUmaren", 3) = {"     380", "", ""};
  race.model.Family("KekkaWide", 7) = {" 2- 4", " 1- 2", " 1- 4", "", "", "", ""};
  race.model.Family("HaraiWide", 7) = {"     170", "     770", "    1280", "", "", "", ""};
  race.Run();

  const auto& f = race.model.families;
  EXPECT_EQ(race.Label("KekkaDlgCaption"), CP932("2015年06月07日函館11"));
  EXPECT_EQ(f.at("KekkaDlgChakujun"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(f.at("KekkaDlgUmaban"), (std::vector<std::string>{" 2", " 4", " 1", " 6"}));
  EXPECT_EQ(f.at("KekkaDlgTan"), (std::vector<std::string>{"    450", "", ""}));
  EXPECT_EQ(f.at("KekkaDlgFuku"), (std::vector<std::string>{"    150", "", "", "  12340"}));
  EXPECT_EQ(f.at("KekkaDlgUmaren"), (std::vector<std::string>{" 2- 4", "     380", "", ""}));
  EXPECT_EQ(f.at("KekkaDlgWide"), (std::vector<std::string>{" 2- 4", "     170", " 1- 2", "     770",
                                                            " 1- 4", "    1280", "", ""}));
  // No SRF data is given, so its four entries stay empty.
  EXPECT_EQ(f.at("KekkaDlgSRF"), std::vector<std::string>(4, ""));
}

// ---- sorting --------------------------------------------------------------------------------

// Ten horses in brackets 1 1 2 2 3 3 4 4 5 5 ... of a field of 10 (1..6 single, 7 7 8 8).
// Horse 4 has no figures; horses 3 and 8 share the same odds and shares.
AnalysisRace SortRace() {
  // Ranked gives every horse rank 1; Withdrawn then renumbers the nine ranked horses 1..9 in
  // number order, so the ranks end consistent.
  AnalysisRace race(10, 1);
  // Index 0 is unused and horse 4 is skipped; horses 3 and 8 both get 8.0, so they tie on odds,
  // place odds and both shares.
  const double odds[] = {0, 5.0, 2.5, 8.0, 0, 12.0, 30.0, 4.0, 8.0, 60.0, 20.0};
  for (int h = 1; h <= 10; ++h)
    if (h != 4) race.Ranked(1, h, odds[h], odds[h] / 3, 1);
  race.Withdrawn(1, 4);
  // Horses 3 and 8 also tie on a count of 3, while horses 4, 6 and 9 have 0.
  const int u20[] = {0, 4, 7, 3, 0, 2, 0, 5, 3, 0, 1};
  for (int h = 1; h <= 10; ++h) race.a.Umaren20[1][h] = u20[h];
  race.Run();
  return race;
}

// Reads the horse numbers from top to bottom, which is the order each sort produced.
std::vector<int> Order(const RaceModel& model) {
  std::vector<int> out;
  for (const std::string& n : Column(model, "StringGrid10", 1)) out.push_back(std::stoi(n));
  return out;
}

TEST(AnalysisSort, EachButtonOrdersItsColumn) {
  const struct {
    SortKey key;
    std::vector<int> order;
  } cases[] = {
      // descending, the horse without figures last, equal shares in number order
      {SortKey::TanTokuhyo, {2, 7, 1, 3, 8, 5, 10, 6, 9, 4}},
      {SortKey::UmarenTokuhyo, {2, 7, 1, 3, 8, 5, 10, 6, 9, 4}},
      // ascending, the empty cell first
      {SortKey::TanOz, {4, 2, 7, 1, 3, 8, 5, 10, 6, 9}},
      {SortKey::FukuOz, {4, 2, 7, 1, 3, 8, 5, 10, 6, 9}},
      {SortKey::Umaren20, {2, 7, 1, 3, 8, 5, 10, 6, 9, 4}},
      {SortKey::Umaban, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {SortKey::None, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    AnalysisRace race = SortRace();
    // Sorting by odds first means every key starts from an order other than number order, so the
    // number tie-break and None's return to 1..10 are really exercised.
    SortAnalysisTable(race.model, SortKey::TanOz);  // start from another order
    SortAnalysisTable(race.model, c.key);
    EXPECT_EQ(Order(race.model), c.order) << static_cast<int>(c.key);
  }
}

TEST(AnalysisSort, RowsMoveWhole) {
  AnalysisRace race = SortRace();
  const Grid before = race.model.grids.at("StringGrid10");
  SortAnalysisTable(race.model, SortKey::TanTokuhyo);
  const Grid& after = race.model.grids.at("StringGrid10");
  // The heading row stays put; horse 2, with the largest share, moves to the top and withdrawn
  // horse 4 to the bottom, each with all its cells.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(after[10], before[4]);
}

// The sort as the window runs it: a recursive quicksort of rows 1..last on the key cell's bytes
// with the middle element as pivot, whole rows exchanged, then every run of equal keys sorted by
// horse number.
void WindowSort(Grid& g, size_t col, bool descending) {
  // Keys compare as byte strings, so right-aligned cells such as " 3" and "10" order numerically
  // only through their padding, and "" sorts first ascending and last descending.
  auto before = [&](const std::string& x, const std::string& y) {
    return descending ? y < x : x < y;
  };
  std::function<void(int, int)> quicksort = [&](int lo, int hi) {
    int i = lo, j = hi;
    // The pivot is copied because the swaps below move whole rows, which would change a reference
    // to the middle cell during the partition.
    const std::string pivot = g[static_cast<size_t>((lo + hi) / 2)][col];
    do {
      while (before(g[static_cast<size_t>(i)][col], pivot)) ++i;
      while (before(pivot, g[static_cast<size_t>(j)][col])) --j;
      // Both indices step past the exchanged pair; when i equals j the row is swapped with itself,
      // which still moves the loop on.
      if (i <= j) std::swap(g[static_cast<size_t>(i++)], g[static_cast<size_t>(j--)]);
    } while (i <= j);
    if (lo < j) quicksort(lo, j);
    if (i < hi) quicksort(i, hi);
  };
  // A heading plus at most one row has nothing to sort.
  if (g.size() > 2) quicksort(1, static_cast<int>(g.size()) - 1);
  // Each run of equal key cells, in whatever order the quicksort left it, is re-sorted by the
  // two-character number cell.
  for (size_t begin = 1; begin < g.size();) {
    size_t end = begin;
    while (end < g.size() && g[end][col] == g[begin][col]) ++end;
    std::sort(g.begin() + static_cast<long>(begin), g.begin() + static_cast<long>(end),
              [](const Row& x, const Row& y) { return x[1] < y[1]; });
    begin = end;
  }
}

TEST(AnalysisSort, GivesTheOrderOfTheWindowsQuicksortOnTablesFullOfTies) {
  const struct {
    SortKey key;
    size_t col;
    bool descending;
  } keys[] = {{SortKey::None, 0, false},     {SortKey::TanOz, 6, false},
              {SortKey::FukuOz, 7, false},   {SortKey::TanTokuhyo, 8, true},
              {SortKey::UmarenTokuhyo, 9, true}, {SortKey::Umaren20, 10, true}};
  // So few distinct values force long runs of ties, and the mix of widths and a negative figure
  // checks ordering on bytes, whatever the numbers mean.
  const char* values[] = {"", "   1.5", "   2.0", "  12.0", "  -1.0", " 3", "10"};
  // The fixed seed gives the same 300 tables on every run, so a reported round can be replayed.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Fields run from 1 to 18 horses, including the single-row table the window leaves alone.
    const int n = 1 + static_cast<int>(random() % 18);
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = i + 1;
    // Numbers are shuffled so rows do not start in number order.
    std::shuffle(numbers.begin(), numbers.end(), random);
    Grid table(1, Row(15, "head"));
    for (int number : numbers) {
      Row row(15);
      // Brackets 1 to 3 repeat heavily, giving the None key, which sorts on column 0, many ties.
      row[0] = std::to_string(1 + random() % 3);
      row[1] = Format("%2d", number);
      row[3] = Format("HORSE%02d", number);
      for (size_t col = 6; col <= 10; ++col) row[col] = values[random() % 7];
      table.push_back(row);
    }
    for (const auto& k : keys) {
      RaceModel model;
      model.grids["StringGrid10"] = table;
      Grid expected = table;
      WindowSort(expected, k.col, k.descending);
      SortAnalysisTable(model, k.key);
      // The model's sort must match the window's row for row, including the order inside each run
      // of ties.
      ASSERT_EQ(model.grids["StringGrid10"], expected) << "round " << round << " column " << k.col;
    }
  }
}

}  // namespace
}  // namespace torvane
