// Crash consistency and write failures of the odds archive: a child appends the fetches of a
// simulated Saturday, one race's five records a batch, and tells the parent after every batch
// that was committed (support/writer_child.h).
//
// Killed at a random moment, it must leave a database that opens, passes Check and holds every
// batch it reported committed, each batch whole or not at all. On a full disk (a file-size limit)
// or with a read-only application folder, the append must fail with a message and leave the
// batches stored before. TORVANE_KILL_POINTS sets the kill points (default 200); TORVANE_KILL_SEED
// replays those of a failed run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "archive/odds_archive.h"
#include "racing/cp932.h"
#include "support/odds_series_day.h"
#include "support/temp_dir.h"
#include "support/writer_child.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::ChildOptions;
using test::ChildResult;
using test::RunWriterChild;

// The first 60 fetches of the simulated Saturday (a few races' full series).
const std::vector<test::OddsFetch>& Fetches() {
  static const std::vector<test::OddsFetch> fetches = [] {
    std::vector<test::OddsFetch> all =
        test::SimulatedDayFetches(sys_days{year{2026} / June / 6}, 20260606);
    all.resize(std::min<size_t>(all.size(), 60));
    return all;
  }();
  return fetches;
}

const FixedClock& Clock() {
  static const FixedClock clock{JapanTime{2026, 6, 6, 12, 0, 0}};
  return clock;
}

// The child's work: appends the fetches from `first` on; after each committed batch it sends
// "committed <n>"; a failed append ends it with the message.
std::vector<std::string> AppendFetches(const fs::path& app, size_t first) {
  OddsArchive archive;
  if (!archive.Open(app, Clock())) return {"open: " + Cp932ToUtf8Lossy(archive.error())};
  for (size_t i = first; i < Fetches().size(); ++i) {
    const ArchiveAppendOutcome outcome = archive.AppendBatch(test::InputsOf({&Fetches()[i], 1}));
    if (!outcome.ok()) return {"failed: " + Cp932ToUtf8Lossy(outcome.error)};
    test::SendFromChild("committed " + std::to_string(i + 1));
  }
  return {"done"};
}

// Batches reported committed by a child run.
size_t Committed(const ChildResult& run) {
  size_t committed = 0;
  for (const std::string& m : run.messages)
    if (m.rfind("committed ", 0) == 0) committed = std::stoul(m.substr(10));
  return committed;
}

// What the archive holds, against the fetches: empty when it holds exactly the first n batches
// for some n >= at_least (every batch whole), with n given back; otherwise the fault.
std::string HoldsWholeBatches(const fs::path& app, size_t at_least, size_t* held = nullptr) {
  OddsArchive archive;
  if (!archive.Open(app, Clock())) return "does not open: " + Cp932ToUtf8Lossy(archive.error());
  const std::vector<std::string> problems = archive.Check();
  if (!problems.empty()) return "check: " + Cp932ToUtf8Lossy(problems.front());
  using Key = std::tuple<std::string, int, std::string>;
  std::set<Key> stored;
  std::set<std::string> races;
  for (const test::OddsFetch& fetch : Fetches()) races.insert(fetch.race_key);
  for (const std::string& race : races)
    for (int kind = 1; kind <= 5; ++kind) {
      const ArchiveRead<std::vector<ArchiveEntry>> series = archive.Series(race, kind);
      if (!series.ok()) return "series: " + Cp932ToUtf8Lossy(series.error);
      for (const ArchiveEntry& e : series.value) stored.insert({race, kind, e.record});
    }
  size_t n = 0;
  while (n < Fetches().size()) {
    const test::OddsFetch& fetch = Fetches()[n];
    int present = 0;
    for (int kind = 1; kind <= 5; ++kind)
      present +=
          stored.contains({fetch.race_key, kind, fetch.records[static_cast<size_t>(kind - 1)]});
    if (present == 0) break;
    if (present != 5)
      return "batch " + std::to_string(n) + " holds " + std::to_string(present) + " of 5";
    ++n;
  }
  if (stored.size() != n * 5)
    return std::to_string(stored.size()) + " records stored, the first " + std::to_string(n) +
           " batches have " + std::to_string(n * 5);
  if (n < at_least)
    return "holds " + std::to_string(n) + " batches, " + std::to_string(at_least) +
           " were committed";
  if (held != nullptr) *held = n;
  return {};
}

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

class ArchiveCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  }
};

TEST_F(ArchiveCrash, KilledAnywhereLeavesADatabaseWithEveryCommittedBatchWhole) {
  // Half the points on a database that already holds a third of the batches (the kill then lands
  // in appends to existing chains), half from an empty folder (also inside the creation).
  const size_t firsts[2] = {0, Fetches().size() / 3};
  auto prepare = [&](const fs::path& app, size_t first) {
    OddsArchive archive;
    ASSERT_TRUE(archive.Open(app, Clock()));
    for (size_t i = 0; i < first; ++i)
      ASSERT_TRUE(archive.AppendBatch(test::InputsOf({&Fetches()[i], 1})).ok());
  };
  // The runs to the end, to know how long the appends take.
  int run_us[2] = {};
  for (int variant = 0; variant < 2; ++variant) {
    test::TempDir app(test::FastTempBase());
    if (firsts[variant] > 0) prepare(app.path(), firsts[variant]);
    const ChildResult full =
        RunWriterChild([&] { return AppendFetches(app.path(), firsts[variant]); });
    ASSERT_TRUE(full.exited_normally);
    ASSERT_EQ(full.messages.back(), "done");
    ASSERT_EQ(Committed(full), Fetches().size());
    run_us[variant] = std::max(1, static_cast<int>(full.body_seconds * 1e6));
  }
  const int points = EnvironmentNumber("TORVANE_KILL_POINTS", 200);
  const int fresh_seed = static_cast<int>(std::random_device{}() & 0x7fffffff);
  const unsigned seed = static_cast<unsigned>(EnvironmentNumber("TORVANE_KILL_SEED", fresh_seed));
  std::mt19937 rng(seed);
  int killed = 0;
  for (int point = 0; point < points; ++point) {
    test::TempDir app(test::FastTempBase());
    const int variant = point % 2;
    const size_t first = firsts[variant];
    if (first > 0) prepare(app.path(), first);
    ChildOptions options;
    options.kill_after_reports = 0;
    options.kill_delay_us = std::uniform_int_distribution<int>(1, run_us[variant])(rng);
    const ChildResult run =
        RunWriterChild([&] { return AppendFetches(app.path(), first); }, options);
    killed += run.killed;
    const std::string fault = HoldsWholeBatches(app.path(), std::max(first, Committed(run)));
    ASSERT_TRUE(fault.empty()) << "TORVANE_KILL_SEED=" << seed << ", point " << point << ": killed "
                               << options.kill_delay_us << " us in: " << fault;
  }
  std::printf(
      "[   kill   ] odds archive: %d points (seed %u), %d killed while running; full "
      "runs %.3f s and %.3f s\n",
      points, seed, killed, run_us[0] / 1e6, run_us[1] / 1e6);
  EXPECT_GE(killed, points / 2);
}

TEST_F(ArchiveCrash, AFullDiskFailsTheAppendWithAMessageAndKeepsWhatWasStored) {
  test::TempDir app;
  ChildOptions options;
  options.file_size_limit = 256 * 1024;  // the database outgrows it within the fetches
  const ChildResult run = RunWriterChild([&] { return AppendFetches(app.path(), 0); }, options);
  ASSERT_TRUE(run.exited_normally);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back().rfind("failed: ", 0), 0u) << run.messages.back();
  EXPECT_NE(run.messages.back().find("ｵｯｽﾞ履歴に書き込めません"), std::string::npos)
      << run.messages.back();
  size_t held = 0;
  const std::string fault = HoldsWholeBatches(app.path(), Committed(run), &held);
  EXPECT_TRUE(fault.empty()) << fault;
  EXPECT_GT(held, 0u);
}

TEST_F(ArchiveCrash, AReadOnlyFolderFailsWithAMessageAndKeepsWhatWasStored) {
  test::TempDir app;
  {
    OddsArchive archive;
    ASSERT_TRUE(archive.Open(app.path(), Clock()));
    for (size_t i = 0; i < 5; ++i)
      ASSERT_TRUE(archive.AppendBatch(test::InputsOf({&Fetches()[i], 1})).ok());
  }
  ASSERT_EQ(::chmod(app.path().c_str(), 0555), 0);
  ASSERT_EQ(::chmod((app.path() / "odds.sqlite").c_str(), 0444), 0);
  ChildOptions options;
  options.obey_permissions = true;
  const ChildResult run = RunWriterChild([&] { return AppendFetches(app.path(), 5); }, options);
  ::chmod(app.path().c_str(), 0755);
  ::chmod((app.path() / "odds.sqlite").c_str(), 0644);
  ASSERT_TRUE(run.exited_normally);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_NE(run.messages.back().find("ｵｯｽﾞ履歴"), std::string::npos) << run.messages.back();
  EXPECT_EQ(Committed(run), 0u);
  size_t held = 0;
  EXPECT_TRUE(HoldsWholeBatches(app.path(), 5, &held).empty());
  EXPECT_EQ(held, 5u);
}

}  // namespace
}  // namespace torvane
