// The movement of a race's odds read from the odds archive: the values at every announcement with
// their gaps, the vote shares by the derivation's formula, the most popular quinella pairs, the
// snapshot times of the day data and the two tables of moves; a race without a second snapshot,
// with a single announcement, and an archive without any.
#include "analysis/odds_movement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/derivation.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "support/records.h"
#include "support/small_day.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

using Values = std::vector<std::optional<double>>;
constexpr std::nullopt_t kGap = std::nullopt;

std::string Key(int race) { return test::Key(test::SmallDay::kDate, "06", race); }
std::int64_t At(int hhmm) { return 200601150000LL + hhmm; }

// A win odds record of a race at hh:mm with the horses' win odds as written in the record
// ("0035" is 3.5; "----" withdrawn; "    " blank).
std::string WinRecord(int race, const char* hhmm, const std::vector<const char*>& tan) {
  std::string o1 = test::OddsRecord(1, Key(race), hhmm);
  test::Put(o1, head::kDataCategory, "1");  // on sale
  for (size_t h = 0; h < tan.size(); ++h) test::PutTan(o1, static_cast<int>(h) + 1, tan[h]);
  return o1;
}

// The combination numbers of the 15 pairs of a field of six horses, in pair order (1-2, 1-3, …,
// 5-6).
std::vector<int> FieldPairs() {
  std::vector<int> pairs;
  for (int c = 1; c <= kUmarenCount; ++c)
    if (UmarenPair(c).second <= 6) pairs.push_back(c);
  return pairs;
}

// A quinella record of a race at hh:mm: the i-th pair of the field takes odds[i].
std::string QuinellaRecord(int race, const char* hhmm, const std::vector<const char*>& odds) {
  std::string o2 = test::OddsRecord(2, Key(race), hhmm);
  test::Put(o2, head::kDataCategory, "1");
  const std::vector<int> pairs = FieldPairs();
  for (size_t i = 0; i < odds.size(); ++i) test::PutUmaren(o2, pairs[i], odds[i]);
  return o2;
}

// Nine races (a full card) of six horses (brackets 1,2,3,3,4,4), post 15:00. Race 1 has both snapshots (09:40
// and 14:40 in the day files) and a series of six win and two quinella announcements, race 2
// only its first snapshot and a single announcement, the others nothing.
class OddsMovementTest : public ::testing::Test {
 protected:
  static constexpr int kBrackets[7] = {0, 1, 2, 3, 3, 4, 4};

  void SetUp() override {
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
    for (std::string& se : small_.se_records) {
      const int h = static_cast<int>(ReadIntAt(se, se::kHorseNumber, se::kHorseNumberLen));
      test::Put(se, se::kBracket, std::to_string(kBrackets[h]));
    }
    small_.odds_lines[1].assign(18, std::string(kWidthO[1], ' '));
    small_.odds_lines[1][0] = WinRecord(1, "0940", {"0020", "0040", "0080", "0160", "0320", "0640"});
    small_.odds_lines[1][1] = WinRecord(1, "1440", {"0025", "0040", "0080", "0160", "0320", "----"});
    small_.odds_lines[1][2] = WinRecord(2, "0940", {"0030", "0030", "0050", "0100", "0200", "0400"});
    small_.Write();
    day_ = NewDayData();
    ASSERT_EQ(small_.Load(*day_).outcome, LoadOutcome::Loaded);

    ASSERT_TRUE(archive_.Open(small_.dir.path(), clock_)) << Cp932ToUtf8Lossy(archive_.error());
    std::vector<std::string> records = {
        WinRecord(1, "0930", {"0021", "0040", "0080", "    ", "0300", "0600"}),
        WinRecord(1, "0940", {"0020", "0040", "0080", "0160", "0320", "0640"}),
        WinRecord(1, "1200", {"0025", "0040", "0100", "0160", "0320", "----"}),
        WinRecord(1, "1445", {"0030", "0040", "0100", "0160", "0320", "----"}),
        WinRecord(1, "1452", {"0028", "0050", "0080", "0160", "0300", "----"}),
        WinRecord(1, "1500", {"0024", "0060", "0080", "0200", "0240", "----"}),
        WinRecord(2, "0940", {"0030", "0030", "0050", "0100", "0200", "0400"}),
    };
    // The 15 pairs of six horses, by position in pair order: at 15:00 pairs 3 and 4 tie at 9.0, pair 6 is blank, pairs 12 and 13
    // come eleventh and twelfth, pairs 14 and 15 are blank and withdrawn.
    records.push_back(QuinellaRecord(
        1, "0940", {"0050", "0080", "0090", "0100", "0200", "0300", "0400", "0500", "0600",
                    "0700", "0800", "0900", "1000", "1100", "1200"}));
    records.push_back(QuinellaRecord(
        1, "1500", {"0040", "0070", "0090", "0090", "0150", "    ", "0300", "0350", "0400",
                    "0450", "0500", "0550", "0600", "    ", "------"}));
    std::vector<std::string> keys;
    for (const std::string& r : records) keys.push_back(r.substr(head::kRaceKey - 1, 16));
    std::vector<ArchiveInput> batch;
    for (size_t i = 0; i < records.size(); ++i)
      batch.push_back({keys[i], records[i][1] - '0', records[i], ArchiveSource::Automatic});
    const ArchiveAppendOutcome outcome = archive_.AppendBatch(batch);
    ASSERT_TRUE(outcome.ok()) << Cp932ToUtf8Lossy(outcome.error);
    ASSERT_EQ(outcome.added, static_cast<int>(records.size()));
  }

  OddsMovement Read(int slot) {
    const OddsMovementRead read = ReadOddsMovement(archive_, *day_, slot);
    EXPECT_TRUE(read.ok()) << Cp932ToUtf8Lossy(read.error);
    return read.movement;
  }

  test::SmallDay small_{9, 6};
  std::unique_ptr<DayData> day_;
  FixedClock clock_{JapanTime{2006, 1, 15, 15, 5, 0}};
  OddsArchive archive_;
};

TEST_F(OddsMovementTest, EveryAnnouncementGivesTheWinOddsAndVoteShareOfEveryHorseWithGaps) {
  const OddsMovement m = Read(0);
  EXPECT_EQ(m.race_key, Key(1));
  EXPECT_EQ(m.post, At(1500));
  EXPECT_EQ(m.first_snapshot, At(940));
  EXPECT_EQ(m.second_snapshot, At(1440));
  EXPECT_EQ(m.win_times,
            (std::vector<std::int64_t>{At(930), At(940), At(1200), At(1445), At(1452), At(1500)}));
  ASSERT_EQ(m.win_odds.size(), 6u);
  ASSERT_EQ(m.win_share.size(), 6u);
  const Values expected[6] = {
      {2.1, 2.0, 2.5, 3.0, 2.8, 2.4},
      {4.0, 4.0, 4.0, 4.0, 5.0, 6.0},
      {8.0, 8.0, 10.0, 10.0, 8.0, 8.0},
      {kGap, 16.0, 16.0, 16.0, 16.0, 20.0},   // blank at 09:30
      {30.0, 32.0, 32.0, 32.0, 30.0, 24.0},
      {60.0, 64.0, kGap, kGap, kGap, kGap},   // withdrawn from 12:00
  };
  for (int h = 1; h <= 6; ++h) {
    const MovementLine& odds = m.win_odds[static_cast<size_t>(h - 1)];
    const MovementLine& share = m.win_share[static_cast<size_t>(h - 1)];
    EXPECT_EQ(odds.label, Format("%02d", h));
    EXPECT_EQ(odds.horse, h);
    EXPECT_EQ(odds.bracket, kBrackets[h]);
    ASSERT_EQ(odds.values.size(), 6u);
    ASSERT_EQ(share.values.size(), 6u);
    for (size_t t = 0; t < 6; ++t) {
      const std::optional<double>& want = expected[h - 1][t];
      ASSERT_EQ(odds.values[t].has_value(), want.has_value()) << "horse " << h << " time " << t;
      ASSERT_EQ(share.values[t].has_value(), want.has_value()) << "horse " << h << " time " << t;
      if (!want) continue;
      EXPECT_DOUBLE_EQ(*odds.values[t], *want);
      EXPECT_DOUBLE_EQ(*share.values[t], WinVoteShare(*want));
    }
  }
}

TEST_F(OddsMovementTest, TheTenMostPopularQuinellaPairsOfTheLastAnnouncement) {
  const OddsMovement m = Read(0);
  EXPECT_EQ(m.quinella_times, (std::vector<std::int64_t>{At(940), At(1500)}));
  // By odds at 15:00, the tie of pairs 3 and 4 in pair order; pair 6 blank there, so left out.
  const int expected_pairs[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
  ASSERT_EQ(m.quinella_odds.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    const Pair p = UmarenPair(FieldPairs()[static_cast<size_t>(expected_pairs[i] - 1)]);
    const MovementLine& line = m.quinella_odds[i];
    EXPECT_EQ(line.label, Format("%02d-%02d", p.first, p.second)) << i;
    EXPECT_EQ(line.horse, 0);
    ASSERT_EQ(line.values.size(), 2u);
  }
  EXPECT_EQ(m.quinella_odds[0].values, (Values{5.0, 4.0}));
  EXPECT_EQ(m.quinella_odds[5].values, (Values{40.0, 30.0}));
}

TEST_F(OddsMovementTest, TheTablesOfMovesCompareTheSnapshotsAndTheLastTenMinutes) {
  const OddsMovement m = Read(0);
  // The second snapshot (14:40) has no announcement of its own in the archive: the one in force
  // then (12:00) is compared. The last ten minutes start at the announcement at or before 14:50.
  EXPECT_EQ(m.snapshot_moves.from, At(940));
  EXPECT_EQ(m.snapshot_moves.to, At(1200));
  EXPECT_EQ(m.late_moves.from, At(1445));
  EXPECT_EQ(m.late_moves.to, At(1500));
  struct Case {
    const MoveTable* table;
    int horse;
    std::optional<double> before, after, change_percent;
  };
  const Case cases[] = {
      {&m.snapshot_moves, 1, 2.0, 2.5, 25.0},
      {&m.snapshot_moves, 2, 4.0, 4.0, 0.0},
      {&m.snapshot_moves, 3, 8.0, 10.0, 25.0},
      {&m.snapshot_moves, 6, 64.0, kGap, kGap},  // withdrawn: no change
      {&m.late_moves, 1, 3.0, 2.4, -20.0},
      {&m.late_moves, 2, 4.0, 6.0, 50.0},
      {&m.late_moves, 5, 32.0, 24.0, -25.0},
      {&m.late_moves, 6, kGap, kGap, kGap},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.table->rows.size(), 6u);
    const MoveRow& row = c.table->rows[static_cast<size_t>(c.horse - 1)];
    SCOPED_TRACE(testing::Message() << (c.table == &m.late_moves ? "late " : "snapshots ")
                                    << "horse " << c.horse);
    EXPECT_EQ(row.horse, c.horse);
    EXPECT_EQ(row.bracket, kBrackets[c.horse]);
    EXPECT_EQ(row.horse_name, Utf8ToCp932Lossy("テストホース"));
    EXPECT_EQ(row.before, c.before);
    EXPECT_EQ(row.after, c.after);
    ASSERT_EQ(row.change_percent.has_value(), c.change_percent.has_value());
    ASSERT_EQ(row.share_change.has_value(), c.change_percent.has_value());
    if (!c.change_percent) continue;
    EXPECT_NEAR(*row.change_percent, *c.change_percent, 1e-9);
    EXPECT_NEAR(*row.share_change, WinVoteShare(*c.after) - WinVoteShare(*c.before), 1e-9);
  }
}

TEST_F(OddsMovementTest, ARaceWithoutASecondSnapshotAndASingleAnnouncement) {
  const OddsMovement m = Read(1);
  EXPECT_FALSE(m.empty());
  EXPECT_EQ(m.first_snapshot, At(940));
  EXPECT_EQ(m.second_snapshot, std::nullopt);
  EXPECT_EQ(m.win_times, (std::vector<std::int64_t>{At(940)}));
  EXPECT_EQ(m.win_odds[0].values, (Values{3.0}));
  EXPECT_TRUE(m.quinella_times.empty());
  EXPECT_TRUE(m.quinella_odds.empty());
  // Snapshots: the first only; no change without the second.
  EXPECT_EQ(m.snapshot_moves.from, At(940));
  EXPECT_EQ(m.snapshot_moves.to, std::nullopt);
  ASSERT_EQ(m.snapshot_moves.rows.size(), 6u);
  EXPECT_EQ(m.snapshot_moves.rows[0].before, 3.0);
  EXPECT_EQ(m.snapshot_moves.rows[0].after, std::nullopt);
  EXPECT_EQ(m.snapshot_moves.rows[0].change_percent, std::nullopt);
  // The last ten minutes: the single announcement against itself, nothing moved.
  EXPECT_EQ(m.late_moves.from, At(940));
  EXPECT_EQ(m.late_moves.to, At(940));
  EXPECT_EQ(m.late_moves.rows[0].change_percent, 0.0);
}

TEST_F(OddsMovementTest, NoAnnouncementsGiveAnEmptyMovement) {
  // Race 3 in the archive of the day, and race 1 in the archive of an application folder that
  // has none (opened for reading: a missing database reads as empty).
  const OddsMovement none = Read(2);
  test::TempDir other;
  OddsArchive missing;
  ASSERT_TRUE(missing.Open(other.path(), clock_, ArchiveAccess::Read));
  const OddsMovementRead read = ReadOddsMovement(missing, *day_, 0);
  ASSERT_TRUE(read.ok()) << Cp932ToUtf8Lossy(read.error);
  for (const OddsMovement* m : {&none, &read.movement}) {
    EXPECT_TRUE(m->empty());
    EXPECT_TRUE(m->quinella_odds.empty());
    ASSERT_EQ(m->win_odds.size(), 6u);
    EXPECT_TRUE(m->win_odds[0].values.empty());
    // The rows are there, every value a gap.
    ASSERT_EQ(m->late_moves.rows.size(), 6u);
    EXPECT_EQ(m->late_moves.from, std::nullopt);
    EXPECT_EQ(m->late_moves.rows[0].before, std::nullopt);
    EXPECT_EQ(m->snapshot_moves.rows[0].change_percent, std::nullopt);
  }
  EXPECT_EQ(none.second_snapshot, std::nullopt);
  // A slot without a race.
  EXPECT_TRUE(ReadOddsMovement(archive_, *day_, 20).movement.win_odds.empty());
}

}  // namespace
}  // namespace torvane
