// Bet files: heading and ticket lines from the simulation result, the file name and message, the
// bet-type word of the notation file, the two refusals, replacing the day's file, and failures
// that write nothing.
#include "simulation/bet_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "shell/atomic_file.h"
#include "simulation/bet_notation.h"
#include "simulation/trio_race.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::TrioRace;

// Race 5 of 2009-05-17 at 東京 (05), meeting 2, day 3.
constexpr std::string_view kRace5 = "2009051705020305";
constexpr std::string_view kRace11 = "2009051705020311";

// Everything of a folder tree, as relative paths.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Lines(std::initializer_list<std::string_view> utf8) {
  std::string out;
  for (std::string_view line : utf8) out += Utf8ToCp932Lossy(std::string(line)) + "\r\n";
  return out;
}

TEST(BetFileTest, TextNameAndMessage) {
  TrioRace t(16, kRace5);
  const std::vector<std::string> tickets = {" 1- 2-15", "10-11-13"};
  EXPECT_EQ(BetFileText(t.race(), tickets, CP932("3連複")),
            Lines({"東京 09年  5月 17日  2回  3日 ", " 5R 3連複 01-02-15 100",
                   " 5R 3連複 10-11-13 100"}));
  EXPECT_EQ(BetFileName(t.race()), "090517.BET");
  EXPECT_EQ(BetFileMessage(t.race(), 2),
            CP932("2009年 5月17日東京 5Rの買い目ファイルを作成しました。[買い点数：2点]"));

  TrioRace late(16, "2015120106051211");  // 中山, meeting 5, day 12, race 11
  EXPECT_EQ(BetFileText(late.race(), {" 1- 2- 3"}, CP932("三連複")),
            Lines({"中山 15年 12月  1日  5回 12日 ", "11R 三連複 01-02-03 100"}));
  EXPECT_EQ(BetFileName(late.race()), "151201.BET");
}

TEST(BetFileTest, TicketsAreTheRowsWithLabelAndOdds) {
  TrioRace t;
  t.model.GridNamed("StringGrid15") = {
      {"No.", "", ""},
      {"  1", " 1- 2- 3", "   150.0"},
      {"  2", " 1- 2- 4", ""},  // no odds: not counted
      {"  3", "", "   170.0"},  // no label: not counted
      {"  4", " 2- 3- 4", "   180.0"},
  };
  EXPECT_EQ(BetTickets(t.model), (std::vector<std::string>{" 1- 2- 3", " 2- 3- 4"}));
}

TEST(BetFileTest, WritesTheSimulationsTicketsInAppDirKaime) {
  test::TempDir app;
  TrioRace t(12, kRace5);
  for (int k = 3; k <= 11; ++k)
    for (int j = 2; j < k; ++j) t.SetOdds(1, j, k, 100.0 + j + k);
  t.Run(10000, 50);
  BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.outcome, BetFileOutcome::Written);
  EXPECT_EQ(r.path, app.path() / "kaime" / "090517.BET");
  EXPECT_TRUE(r.message_cp932.ends_with(CP932("[買い点数：45点]")));
  auto lines = ReadLines(r.path);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 46u);
  EXPECT_EQ((*lines)[1], Utf8ToCp932Lossy(" 5R 3連複 01-02-03 100"));  // cheapest first
  EXPECT_EQ(Listing(app.path()), (std::vector<std::string>{"kaime", "kaime/090517.BET"}));
}

// The file is named after the race key's date: a key whose date is not six digits writes
// nothing anywhere (it could otherwise name a file outside the bet folder).
TEST(BetFileTest, ARaceKeyWhoseDateIsNotDigitsWritesNothing) {
  for (std::string_view key : {"20../../10030411", "20/../.10030411", "2015 6 710030411"}) {
    SCOPED_TRACE(key);
    test::TempDir app;
    TrioRace t(12, key);
    for (int k = 3; k <= 11; ++k)
      for (int j = 2; j < k; ++j) t.SetOdds(1, j, k, 100.0 + j + k);
    t.Run(10000, 50);
    BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outcome, BetFileOutcome::WriteFailed);
    EXPECT_EQ(r.message_cp932,
              Utf8ToCp932Lossy("レースの日付が正しくないため、買い目ﾌｧｲﾙを作成できません。"));
    EXPECT_TRUE(Listing(app.path()).empty());
  }
}

TEST(BetFileTest, FiftyTicketsAreCountedInTheMessage) {
  test::TempDir app;
  TrioRace t(18, kRace5);
  for (int c = 1; c <= kSRFCount; ++c) t.race().SRFOz[1][c] = 500.0;
  t.Run(10000, 50);
  BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.message_cp932.ends_with(CP932("[買い点数：50点]")));
}

TEST(BetFileTest, RefusalsLeaveFilesAlone) {
  test::TempDir app;
  TrioRace t(8, kRace5);
  t.Run();  // no combination above the threshold: no tickets
  struct Case {
    const RaceContext* selection;
    BetFileOutcome outcome;
    const char* message;
  };
  const RaceContext ctx = t.Context();
  for (const Case& c : {Case{nullptr, BetFileOutcome::NoRaceSelected, "ﾃﾞｰﾀを読み込んでください。"},
                        Case{&ctx, BetFileOutcome::NoTickets, "買い目が作成されていません。"}}) {
    BetFileResult r = WriteBetFile(t.model, c.selection, app.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message_cp932, Utf8ToCp932Lossy(c.message));
  }
  EXPECT_TRUE(Listing(app.path()).empty());  // not even the folder
}

TEST(BetFileTest, TicketsOfAnEarlierRaceAreNotWrittenForASmallField) {
  // Race 5 was simulated; race 11 (slot 1) has four runners, so the simulation does not run and
  // race 5's tickets stay on screen: they must not become race 11's bet file.
  test::TempDir app;
  TrioRace t(12, kRace5);
  t.SetOdds(1, 2, 3, 150.0);
  t.Run();
  RaceSlot& small = t.day->Slots[1];
  small.RacePresent = true;
  small.RaceKey = kRace11;
  small.HorseCount = "04";
  const RaceContext race11{*t.day, 1, nullptr, 2026};
  RunTrioSimulation(t.model, race11, 10000, 50);
  ASSERT_EQ(t.grid().size(), 2u) << "the table keeps race 5's ticket";
  BetFileResult r = WriteBetFile(t.model, race11, app.path());
  EXPECT_EQ(r.outcome, BetFileOutcome::NoTickets);
  EXPECT_TRUE(Listing(app.path()).empty());
  EXPECT_TRUE(WriteBetFile(t.model, t.Context(), app.path()).ok) << "race 5 itself still can";
}

TEST(BetFileTest, AnotherRaceOfTheSameDayReplacesTheFile) {
  test::TempDir app;
  TrioRace race5(8, kRace5), race11(8, kRace11);
  race5.SetOdds(1, 2, 3, 150.0);
  race5.SetOdds(1, 2, 4, 160.0);
  race11.SetOdds(3, 5, 8, 210.0);
  race5.Run();
  race11.Run();
  ASSERT_TRUE(WriteBetFile(race5.model, race5.Context(), app.path()).ok);
  BetFileResult r = WriteBetFile(race11.model, race11.Context(), app.path());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Listing(app.path()), (std::vector<std::string>{"kaime", "kaime/090517.BET"}));
  EXPECT_EQ(ReadFileBytes(r.path),
            Lines({"東京 09年  5月 17日  2回  3日 ", "11R 3連複 03-05-08 100"}));
}

TEST(BetFileTest, NotationFileChoosesTheBetTypeWord) {
  struct Case {
    std::optional<std::string> file_utf8;  // nullopt: no file
    const char* word;
  } cases[] = {
      {std::nullopt, "3連複"},  {"", "3連複"},  // an empty file holds no line
      {"三連複\r\n", "三連複"}, {"３連複", "３連複"}, {"3連複\r\nother\r\n", "3連複"},
      {"ＳＲＦ\r\n", "ＳＲＦ"},  // any first line, also one the window does not offer
  };
  for (const Case& c : cases) {
    test::TempDir app;
    if (c.file_utf8) {
      ASSERT_TRUE(WriteFileAtomic(app.path() / "FmrSRF.txt", Utf8ToCp932Lossy(*c.file_utf8)));
    }
    SCOPED_TRACE(c.word);
    EXPECT_EQ(BetTypeWord(app.path()), Utf8ToCp932Lossy(c.word));

    TrioRace t(8, kRace5);
    t.SetOdds(1, 2, 3, 150.0);
    t.Run();
    BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
    ASSERT_TRUE(r.ok) << r.error;
    auto lines = ReadLines(r.path);
    ASSERT_TRUE(lines && lines->size() == 2);
    EXPECT_EQ((*lines)[1], Utf8ToCp932Lossy(std::string(" 5R ") + c.word + " 01-02-03 100"));
  }
}

TEST(BetFileTest, NotationWindowSelectsAndSaves) {
  test::TempDir app;
  const fs::path file = app.path() / "FmrSRF.txt";
  ASSERT_EQ(NotationItems().size(), 3u);
  EXPECT_EQ(NotationItems()[1], CP932("３連複"));
  EXPECT_EQ(InitialNotationItem(app.path()), std::nullopt);  // no file

  ASSERT_TRUE(SaveNotation(app.path(), std::nullopt));  // nothing chosen: nothing written
  EXPECT_FALSE(fs::exists(file));

  ASSERT_TRUE(SaveNotation(app.path(), 2));
  EXPECT_EQ(ReadFileBytes(file), Lines({"三連複"}));
  EXPECT_EQ(InitialNotationItem(app.path()), 2);

  ASSERT_TRUE(SaveNotation(app.path(), std::nullopt));
  EXPECT_EQ(ReadFileBytes(file), Lines({"三連複"}));  // unchanged

  ASSERT_TRUE(WriteFileAtomic(file, Lines({"ＳＲＦ"})));
  EXPECT_EQ(InitialNotationItem(app.path()), std::nullopt);  // no item matches
}

TEST(BetFileTest, WriteFailuresLeaveNothingHalfWritten) {
  TrioRace t(8, kRace5);
  t.SetOdds(1, 2, 3, 150.0);
  t.Run();
  {
    // "kaime" is a file: the folder cannot be made.
    test::TempDir app;
    ASSERT_TRUE(WriteFileAtomic(app.path() / "kaime", "not a folder"));
    BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
    EXPECT_EQ(r.outcome, BetFileOutcome::WriteFailed);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("kaime"), std::string::npos) << r.error;
    EXPECT_FALSE(r.message_cp932.empty());
    EXPECT_EQ(ReadFileBytes(app.path() / "kaime"), "not a folder");
    EXPECT_EQ(Listing(app.path()), std::vector<std::string>{"kaime"});
  }
  {
    // The bet file's name is taken by a folder: the file cannot replace it, no temporary is left.
    test::TempDir app;
    fs::create_directories(app.path() / "kaime" / "090517.BET");
    BetFileResult r = WriteBetFile(t.model, t.Context(), app.path());
    EXPECT_EQ(r.outcome, BetFileOutcome::WriteFailed);
    EXPECT_NE(r.error.find("090517.BET"), std::string::npos) << r.error;
    EXPECT_EQ(Listing(app.path()), (std::vector<std::string>{"kaime", "kaime/090517.BET"}));
  }
}

}  // namespace
}  // namespace torvane
