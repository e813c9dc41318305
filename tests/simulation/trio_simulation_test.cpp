// Trio simulation: which combinations are bought (strictly above the target payout / 100, the
// remainder dropped), their order, the ticket count, the payoffs matched from the stored HR record,
// the snapshot used, and the cases that leave the table alone or empty.
#include <gtest/gtest.h>

#include "simulation/trio_race.h"

namespace torvane {
namespace {

using Row = std::vector<std::string>;
using test::TrioRace;

// Each case builds a fresh race with one trio, 2-5-6, so a bought case leaves the header plus one
// row. The threshold is target / 100 in whole numbers and odds must exceed it: 10099 gives 100, so
// 100.0 stays out, while 10100 gives 101, so 100.1 stays out. The withdrawn and empty markers are
// not bought even at target 1000, whose threshold is 10.
TEST(TrioSimulationTest, BuysOnlyOddsStrictlyAboveTheThreshold) {
  struct Case {
    int target;
    double odds;
    bool bought;
  } cases[] = {
      {10000, 100.0, false},                                // exactly at the threshold
      {10000, 100.1, true},          {10050, 100.1, true},  // 10050 / 100 = 100
      {10099, 100.0, false},                                // still 100
      {10100, 100.1, false},                                // 101
      {1000, kOddsWithdrawn, false}, {1000, kOddsEmpty, false}, {1000, 10.1, true},
  };
  // A new TrioRace per case keeps the previous case's rows and odds from leaking into the next
  // one.
  for (const Case& c : cases) {
    TrioRace t;
    t.SetOdds(2, 5, 6, c.odds);
    t.Run(c.target, 50);
    SCOPED_TRACE(testing::Message() << c.target << " " << c.odds);
    // ASSERT ends the iteration when the row count is wrong, before row 1 is indexed.
    ASSERT_EQ(t.grid().size(), c.bought ? 2u : 1u);
    if (c.bought) {
      // Each runner number is two characters wide and joined by "- ", so 2, 5 and 6 read " 2- 5-
      // 6".
      EXPECT_EQ(t.grid()[1][1], " 2- 5- 6");
    }
  }
}

// The threshold is 10000 / 100 = 100, so 1-5-6 at 80.0 is dropped. The other four rows rise by
// odds, and the two at 150.0 are ordered " 1- 2- 3" before " 2- 3-10".
TEST(TrioSimulationTest, RowsFollowTheOddsThenTheLabel) {
  TrioRace t;
  t.SetOdds(2, 3, 10, 150.0);
  t.SetOdds(1, 2, 4, 99999.9);
  t.SetOdds(1, 2, 3, 150.0);
  t.SetOdds(4, 5, 6, 120.5);
  t.SetOdds(1, 5, 6, 80.0);  // below the threshold
  t.Run();
  const Grid want = {
      t.grid()[0],
      {"  1", " 4- 5- 6", "   120.5"},
      {"  2", " 1- 2- 3", "   150.0"},
      {"  3", " 2- 3-10", "   150.0"},
      {"  4", " 1- 2- 4", " 99999.9"},
  };
  // The header row in want is copied from the grid itself, so this check covers only the data
  // rows; the next line checks the header text.
  EXPECT_EQ(t.grid(), want);
  EXPECT_EQ(t.grid()[0][1], CP932("買い目"));  // the header row is kept
  // No payoffs loaded: nothing returned.
  EXPECT_EQ(t.Stake(), "     400");
  EXPECT_EQ(t.Returned(), "       0");
  EXPECT_EQ(t.Rate(), "    0.00");
}

// Target 0 gives threshold 0, so each positive odds value is bought, and one ticket gives exactly
// one row.
TEST(TrioSimulationTest, NumbersAreWrittenAsPrintfWritesThem) {
  for (double odds : {0.5, 1.0, 10.0, 100.1, 12345.6, 99999.9, 250.25}) {
    TrioRace t;
    t.SetOdds(1, 2, 3, odds);
    t.Run(0, 1);
    ASSERT_EQ(t.grid().size(), 2u);
    EXPECT_EQ(t.grid()[1][2], Format("%8.1f", odds));
  }
  // With 18 runners each of the kSRFCount combinations gets 1000 + its index. All are above 100,
  // and ascending odds follow ascending index, so the last of 816 rows is 16-17-18 at 1816.0, and
  // 816 tickets stake 81600.
  TrioRace all(18);
  for (int c = 1; c <= kSRFCount; ++c) all.race().SRFOz[1][c] = 1000.0 + c;
  all.Run(10000, 816);
  ASSERT_EQ(all.grid().size(), 817u);
  for (int i : {1, 9, 10, 99, 100, 816})
    EXPECT_EQ(all.grid()[static_cast<size_t>(i)][0], Format("%3d", i));
  EXPECT_EQ(all.grid()[816][1], "16-17-18");
  EXPECT_EQ(all.grid()[816][2], "  1816.0");
  EXPECT_EQ(all.Stake(), "   81600");
}

// Ten runners and 30 combinations at 200.0 upward, all above 100. The rows are the header plus
// min(tickets, 30), and the stake is that count times 100, so 50 tickets still stake 3000.
TEST(TrioSimulationTest, TicketCountLimitsTheRows) {
  struct Case {
    int tickets;
    size_t rows;
    const char* stake;
  } cases[] = {
      {50, 31, "    3000"},  // only 30 combinations above the threshold
      {30, 31, "    3000"},
      {5, 6, "     500"},
      {1, 2, "     100"},
  };
  for (const Case& c : cases) {
    TrioRace t(10);
    int added = 0;
    // Combinations whose third runner is above 10 are skipped, since this race has ten runners;
    // the loop stops after 30 are set.
    for (int c3 = 1; c3 <= kSRFCount && added < 30; ++c3) {
      Triple tr = SRFTriple(c3);
      if (tr.third > 10) continue;
      t.SetOdds(tr.first, tr.second, tr.third, 200.0 + added);
      ++added;
    }
    t.Run(10000, c.tickets);
    SCOPED_TRACE(c.tickets);
    EXPECT_EQ(t.grid().size(), c.rows);
    EXPECT_EQ(t.Stake(), c.stake);
    // The last row's number equals the count of bought rows.
    EXPECT_EQ(t.grid().back()[0], Format("%3d", static_cast<int>(c.rows) - 1));
  }
}

// Two combinations are bought, 1-2-3 and 1-2-4, for a stake of 200. Returned sums the payouts
// whose combination was bought. The rate is returned / stake × 100: 12340 / 200 × 100 = 6170.00.
// In the third case only entry 3 matches, so the rate is 15000.00.
TEST(TrioSimulationTest, PayoffsOfTheStoredRecordAreAdded) {
  struct Payoff {
    int entry;
    const char* combination;
    int yen;
  };
  struct Case {
    const char* name;
    std::vector<Payoff> payoffs;
    const char* returned;
    const char* rate;
  } cases[] = {
      {"one hit", {{1, "010203", 12340}}, "   12340", " 6170.00"},
      {"dead heat, two hits", {{1, "010203", 12340}, {2, "010204", 5000}}, "   17340", " 8670.00"},
      {"dead heat, third entry",
       {{1, "050607", 9990}, {3, "010204", 30000}},
       "   30000",
       "15000.00"},
      {"combination not bought", {{1, "050607", 9990}}, "       0", "    0.00"},
  };
  for (const Case& c : cases) {
    TrioRace t(8);
    t.SetOdds(1, 2, 3, 150.0);
    t.SetOdds(1, 2, 4, 200.0);
    // The combination is written as two digits per runner, "010203" for 1-2-3.
    for (const Payoff& p : c.payoffs) t.SetPayoff(p.entry, p.combination, p.yen);
    t.Run();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.Stake(), "     200");
    EXPECT_EQ(t.Returned(), c.returned);
    EXPECT_EQ(t.Rate(), c.rate);
  }
}

// The constructor empties both snapshots. Snapshot 1 holds only 1-2-3 and snapshot 2 holds only
// 4-5-6, so the bought row shows which snapshot was read.
TEST(TrioSimulationTest, UsesTheSecondSnapshotWhenPresent) {
  TrioRace t;
  t.SetOdds(1, 2, 3, 150.0, 1);
  t.SetOdds(4, 5, 6, 250.0, 2);
  t.Run();
  ASSERT_EQ(t.grid().size(), 2u);
  EXPECT_EQ(t.grid()[1][1], " 1- 2- 3");

  // Once snapshot 2 is flagged, its odds replace snapshot 1's, and the table is rewritten rather
  // than appended, so it still has two rows.
  t.race().OzPresent[kO5][2] = true;
  t.Run();
  ASSERT_EQ(t.grid().size(), 2u);
  EXPECT_EQ(t.grid()[1][1], " 4- 5- 6");
  EXPECT_EQ(t.grid()[1][2], "   250.0");
}

// When snapshot 1 is no longer flagged, the second run blanks each cell but keeps the three rows
// of the first run, and the labels become empty strings.
TEST(TrioSimulationTest, WithoutTrioOddsTheTableIsEmptiedButKeepsItsRows) {
  TrioRace t;
  t.SetOdds(1, 2, 3, 150.0);
  t.SetOdds(1, 2, 4, 160.0);
  t.Run();
  ASSERT_EQ(t.grid().size(), 3u);
  t.race().OzPresent[kO5][1] = false;
  t.Run();
  const Grid want = {t.grid()[0], {"", "", ""}, {"", "", ""}};
  EXPECT_EQ(t.grid(), want);
  EXPECT_EQ(t.Stake(), "");
  EXPECT_EQ(t.Returned(), "");
  EXPECT_EQ(t.Rate(), "");
}

// The second run finds nothing above 100, so the earlier row is removed and the labels are emptied
// instead of showing zero.
TEST(TrioSimulationTest, NothingAboveTheThresholdLeavesOnlyTheHeader) {
  TrioRace t;
  t.SetOdds(1, 2, 3, 150.0);
  t.Run();
  t.SetOdds(1, 2, 3, 90.0);
  t.Run();
  EXPECT_EQ(t.grid().size(), 1u);
  EXPECT_EQ(t.Stake(), "");
  EXPECT_EQ(t.Rate(), "");
}

// With four runners, Run leaves the table and labels as they were, even though new odds were set
// and the trio flag was cleared; the runner count is checked first.
TEST(TrioSimulationTest, FewerThanFiveRunnersKeepThePreviousContents) {
  TrioRace t(6);
  t.SetOdds(1, 2, 3, 150.0);
  t.SetPayoff(1, "010203", 15000);
  t.Run();
  const Grid before = t.grid();
  // The labels are copied into strings because the views would follow later runs.
  const std::string stake(t.Stake()), returned(t.Returned()), rate(t.Rate());

  t.SetHorses(4);
  t.SetOdds(1, 2, 4, 300.0);
  t.race().OzPresent[kO5][1] = false;
  t.Run();
  EXPECT_EQ(t.grid(), before);
  EXPECT_EQ(t.Stake(), stake);
  EXPECT_EQ(t.Returned(), returned);
  EXPECT_EQ(t.Rate(), rate);

  t.SetHorses(5);
  t.race().OzPresent[kO5][1] = true;
  // Five runners with the flag restored buy 1-2-3 and 1-2-4, so the table has the header plus two
  // rows.
  t.Run();
  EXPECT_EQ(t.grid().size(), 3u);  // five runners run again
}

}  // namespace
}  // namespace torvane
