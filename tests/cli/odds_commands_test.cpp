// torvane-cli odds and quick-odds end to end against the emulated JV-Link of a simulated meeting
// Saturday (6 June 2026): the cards downloaded on the Friday evening, the morning's first
// snapshot of every race, a later quick fetch giving a race its second snapshot, and failures
// (an open refused by the service, race lists that name no race) on standard error with exit 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "acquire/jv_link.h"
#include "acquire/jv_result_text.h"
#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "support/simulated_saturday.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::kMorning;
using test::kSaturday;
using test::ScheduledRace;

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

std::vector<std::string> Lines(const fs::path& file) {
  return ReadLines(file).value_or(std::vector<std::string>{});
}

using OddsCommandsTest = test::SimulatedSaturday;

TEST_F(OddsCommandsTest, MorningBatchFillsFirstSnapshotsThenQuickOddsTheSecond) {
  test::CliRun batch = RunAt({"odds", "--day", kSaturday, "--races", "all"}, kMorning);
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  EXPECT_EQ(batch.err, "");
  std::string progress;
  for (const ScheduledRace& race : races_) progress += TrackAndRace(race.key) + "R ｵｯｽﾞ取得中\n";
  EXPECT_EQ(batch.out, progress);

  // Every race s: line 2s of each kind's file holds a record of that race, line 2s + 1 nothing.
  for (int k = 1; k <= 5; ++k) {
    for (size_t s = 0; s < races_.size(); ++s) {
      SCOPED_TRACE("O" + std::to_string(k) + " slot " + std::to_string(s));
      const std::string first = OddsLine(k, 2 * s);
      EXPECT_EQ(first.size(), static_cast<size_t>(kWidthO[k]));
      EXPECT_EQ(KeyOf(first), races_[s].key);
      EXPECT_LE(AnnouncedOf(first), "06060940");
      EXPECT_TRUE(TrimBlanks(OddsLine(k, 2 * s + 1)).empty());
    }
  }

  // At its post time the second race's quick odds give it a newer snapshot: line 2s + 1; the
  // first snapshot and the other races stay as they were.
  const size_t s = 1;
  const std::string post = races_[s].post;
  const std::string first_o1 = OddsLine(1, 2 * s);
  const std::string other_o1 = OddsLine(1, 0);
  test::CliRun quick =
      RunAt({"quick-odds", "--day", kSaturday, "--race", std::to_string(s)},
            "2026-06-06 " + post.substr(0, 2) + ":" + post.substr(2, 2));
  ASSERT_EQ(quick.exit_code, 0) << quick.err;
  EXPECT_EQ(quick.err, "");
  EXPECT_EQ(quick.out, TrackAndRace(races_[s].key) + "オッズ取得中\n");
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("O" + std::to_string(k));
    const std::string second = OddsLine(k, 2 * s + 1);
    EXPECT_EQ(KeyOf(second), races_[s].key);
    EXPECT_GT(AnnouncedOf(second), AnnouncedOf(OddsLine(k, 2 * s)));
    EXPECT_LE(AnnouncedOf(second), "0606" + post);
  }
  EXPECT_EQ(OddsLine(1, 2 * s), first_o1);
  EXPECT_EQ(OddsLine(1, 0), other_o1);
  EXPECT_TRUE(TrimBlanks(OddsLine(1, 1)).empty());

  // A chosen list fetches only those races, in the order given.
  test::CliRun chosen = RunAt({"odds", "--day", kSaturday, "--races", "1,0"}, kMorning);
  EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
  EXPECT_EQ(chosen.out, TrackAndRace(races_[1].key) + "R ｵｯｽﾞ取得中\n" +
                            TrackAndRace(races_[0].key) + "R ｵｯｽﾞ取得中\n");
}

TEST_F(OddsCommandsTest, FailuresGoToStandardErrorAndTheErrorLog) {
  const std::string first = TrackAndRace(races_[0].key);
  const std::string refused = Utf8(JvResultText("JVRTOpen", jv::kMaintenance));
  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt", "JVRTOpen -504\r\n"));
  struct Case {
    std::vector<std::string> args;
    std::string out;  // standard output
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {{"odds", "--day", kSaturday, "--races", "0"},
       first + "R ｵｯｽﾞ取得中\n",
       first + "R:" + refused + "\n"},
      {{"quick-odds", "--day", kSaturday, "--race", "0"},
       first + "オッズ取得中\n",
       first + "R:ｵｯｽﾞ取得エラー：" + refused + "\n"},
      {{"odds", "--day", kSaturday, "--races", "0,99"}, "", "レース一覧に位置 99 のレースはありません"},
      {{"odds", "--day", kSaturday, "--races", "0,,1"}, "", "--races"},
      {{"odds", "--day", kSaturday, "--races", "first"}, "", "--races"},
      {{"quick-odds", "--day", kSaturday, "--race", "99"}, "", "レース一覧に位置 99 のレースはありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    test::CliRun run = RunAt(c.args, kMorning);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
  // Nothing was stored, and the refused opens went to the error log.
  EXPECT_TRUE(TrimBlanks(OddsLine(1, 0)).empty());
  const std::vector<std::string> log = Lines(app_.path() / "ErrorLog.txt");
  for (const std::string& text : {first + "R:" + refused, first + "R:ｵｯｽﾞ取得エラー：" + refused}) {
    const std::string expected = "【エラー】09:40:00：" + text;
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [&](const std::string& line) { return Utf8(line) == expected; }),
              log.end())
        << expected;
  }
}

TEST_F(OddsCommandsTest, FetchesLandInTheOddsArchive) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  test::CliRun batch = RunAt({"odds", "--day", kSaturday, "--races", "all"}, kMorning);
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  EXPECT_EQ(batch.err, "");
  const test::CliRun stats = Run({"archive", "stats"});
  ASSERT_EQ(stats.exit_code, 0) << stats.err;
  const nlohmann::json figures = nlohmann::json::parse(stats.out);
  EXPECT_EQ(figures["announcements"], 5 * races_.size());
  EXPECT_EQ(figures["races"], races_.size());

  // A quick fetch of the first race at its post adds its newer announcements.
  const std::string post = races_[0].post;
  test::CliRun quick = RunAt({"quick-odds", "--day", kSaturday, "--race", "0"},
                             "2026-06-06 " + post.substr(0, 2) + ":" + post.substr(2, 2));
  ASSERT_EQ(quick.exit_code, 0) << quick.err;
  for (size_t s = 0; s < races_.size(); ++s) {
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(races_[s].key + " O" + std::to_string(k));
      for (size_t line : {2 * s, 2 * s + 1}) {
        const std::string record = OddsLine(k, line);
        if (TrimBlanks(record).empty()) continue;
        EXPECT_EQ(ArchivedAt(k, record), record);
      }
    }
  }
  EXPECT_EQ(Run({"archive", "check"}).exit_code, 0);
}

TEST_F(OddsCommandsTest, AnArchiveThatCannotBeOpenedIsSaidOnceAndTheFetchGoesOn) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  fs::create_directories(app_.path() / "odds.sqlite");  // a folder where the database belongs
  test::CliRun batch = RunAt({"odds", "--day", kSaturday, "--races", "all"}, kMorning);
  EXPECT_EQ(batch.exit_code, 0);
  EXPECT_TRUE(batch.err.starts_with("ｵｯｽﾞ履歴を開けません")) << batch.err;
  EXPECT_EQ(std::count(batch.err.begin(), batch.err.end(), '\n'), 1) << batch.err;
  for (size_t s = 0; s < races_.size(); ++s)
    EXPECT_EQ(KeyOf(OddsLine(1, 2 * s)), races_[s].key);
}

}  // namespace
}  // namespace torvane
