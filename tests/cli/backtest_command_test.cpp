// torvane-cli backtest on the golden days: the JSON's names, totals that are the sums of the
// per-race rows, rows that agree with `race` of the same race (every signal read from the views,
// every payoff from the results tab), the CSV in CP932, and bad input.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "archive/odds_archive.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/run_cli.h"
#include "support/simulated_saturday.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

using nlohmann::json;

class BacktestCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* day : {"2015-06-07", "2004-03-14"})
      test::CopyTree(test::TestDataDir() / "golden" / day / "Data", app_.path() / "Data");
  }
  test::CliRun Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--app-dir", app_.path().string(), "backtest"});
    return test::RunCli(args);
  }
  test::TempDir app_;
};

// A horse number of a table cell as a ticket label writes it ("%2d").
std::string Horse(const std::string& cell) {
  const std::string digits = cell.substr(cell.find_first_not_of(' '));
  return digits.size() == 1 ? " " + digits : digits;
}

// "bet combination" of every ticket of a per-race signal entry.
std::vector<std::string> TicketsOf(const json& race, const char* signal) {
  std::vector<std::string> out;
  if (!race["signals"].contains(signal)) return out;
  for (const json& t : race["signals"][signal]["tickets"])
    out.push_back(t["bet"].get<std::string>() + " " + t["combination"].get<std::string>());
  return out;
}

TEST_F(BacktestCommandTest, JsonNamesAndTotalsThatAreTheSumsOfTheRows) {
  const test::CliRun run = Run({"--per-race"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json out = json::parse(run.out);
  EXPECT_EQ(out["days"], 2);
  EXPECT_EQ(out["races"].get<size_t>(), out["per_race"].size());
  EXPECT_GT(out["races"].get<int>(), 0);
  const std::set<std::string> names = {
      "id",   "name",     "races",       "tickets",          "stake",        "return",
      "hits", "hit_rate", "return_rate", "return_rate_ci95", "max_drawdown", "longest_losing_run"};
  std::map<std::string, std::array<long long, 4>> sums;  // races, tickets, stake, return
  for (const json& race : out["per_race"]) {
    for (const char* name : {"day", "race", "key", "signals"}) EXPECT_TRUE(race.contains(name));
    for (const auto& [id, entry] : race["signals"].items()) {
      long long paid = 0;
      for (const json& t : entry["tickets"]) paid += t["payoff"].get<long long>();
      EXPECT_EQ(paid, entry["return"].get<long long>());
      auto& s = sums[id];
      s[0] += 1;
      s[1] += static_cast<long long>(entry["tickets"].size());
      s[2] += entry["stake"].get<long long>();
      s[3] += entry["return"].get<long long>();
    }
  }
  ASSERT_EQ(out["signals"].size(), 16u);
  for (const json& signal : out["signals"]) {
    std::set<std::string> keys;
    for (const auto& [key, value] : signal.items()) keys.insert(key);
    EXPECT_EQ(keys, names);
    const auto& s = sums[signal["id"].get<std::string>()];
    EXPECT_EQ(signal["races"], s[0]) << signal["id"];
    EXPECT_EQ(signal["tickets"], s[1]) << signal["id"];
    EXPECT_EQ(signal["stake"], s[2]) << signal["id"];
    EXPECT_EQ(signal["return"], s[3]) << signal["id"];
  }
  for (const char* name :
       {"market", "by_month", "by_venue", "by_surface", "skipped", "failed_days"})
    EXPECT_TRUE(out.contains(name)) << name;
  EXPECT_GT(out["skipped"]["races_without_payoffs"].get<int>(), 0);
}

TEST_F(BacktestCommandTest, PerRaceRowsAgreeWithTheRaceCommand) {
  const test::CliRun run = Run({"--per-race", "--from", "2015-06-07", "--to", "2015-06-07"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json out = json::parse(run.out);
  ASSERT_EQ(out["days"], 1);
  const test::CliRun races =
      test::RunCli({"--app-dir", app_.path().string(), "races", "--day", "2015年06月07日"});
  ASSERT_EQ(races.exit_code, 0);
  std::vector<std::string> race_list;
  for (std::string_view line : SplitLineViews(races.out)) race_list.emplace_back(line);

  for (const json& race : out["per_race"]) {
    EXPECT_EQ(race["day"], "2015年06月07日");
    const auto at = std::find(race_list.begin(), race_list.end(), race["race"].get<std::string>());
    ASSERT_NE(at, race_list.end()) << race["race"];
    const std::string position = std::to_string(at - race_list.begin());
    const test::CliRun shown = test::RunCli(
        {"--app-dir", app_.path().string(), "race", "--day", "2015年06月07日", "--race", position});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    const json view = json::parse(shown.out);
    const json& grids = view["grids"];
    const json& labels = view["labels"];
    SCOPED_TRACE(race["race"].get<std::string>());

    // The basic bets: column 1 of each table's rows, the placeholder row aside.
    const std::pair<const char*, const char*> tables[] = {
        {"honmei", "StringGrid11"}, {"chuana", "StringGrid13"}, {"ana", "StringGrid12"}};
    for (const auto& [signal, grid] : tables) {
      std::vector<std::string> want;
      for (size_t row = 1; row < grids[grid].size(); ++row) {
        const std::string pair = grids[grid][row][1];
        if (pair != "　") want.push_back("quinella " + pair);
      }
      EXPECT_EQ(TicketsOf(race, signal), want) << signal;
    }
    // The MR pair, the A and X horses, the ★ and ※ horses, the trio simulation's tickets.
    const std::string mr = labels["StaticText12"];
    EXPECT_EQ(TicketsOf(race, "mr"),
              mr.empty() ? std::vector<std::string>{} : std::vector<std::string>{"quinella " + mr});
    for (const auto& [signal, label] :
         {std::pair{"a_signal", "ALabel"}, std::pair{"x_signal", "XLabel"}}) {
      const std::string horse = labels[label].get<std::string>().substr(0, 2);
      EXPECT_EQ(TicketsOf(race, signal),
                (std::vector<std::string>{"win " + horse, "place " + horse}));
    }
    std::vector<std::string> stars, notes;
    for (size_t row = 1; row < grids["StringGrid10"].size(); ++row) {
      const std::string mark = grids["StringGrid10"][row][2],
                        number = grids["StringGrid10"][row][1];
      if (mark == "★") stars.insert(stars.end(), {"win " + number, "place " + number});
      if (mark == "※") notes.insert(notes.end(), {"win " + number, "place " + number});
    }
    EXPECT_EQ(TicketsOf(race, "chumoku1"), stars);
    EXPECT_EQ(TicketsOf(race, "chumoku2"), notes);
    // The long-shot signal's ◎ horse when its message names the signal; the recommended horses.
    // A field of fewer than five keeps the previous race's list and simulation on screen: they
    // are not this race's.
    const bool small_field = grids["StringGrid2"].size() - 1 < 5;
    const std::string longshot = labels["StaticText13"];
    for (const auto& [signal, name] : {std::pair{"ana_a", "穴Ａ"}, std::pair{"ana_b", "穴Ｂ"},
                                       std::pair{"ana_c", "穴Ｃ"}}) {
      std::vector<std::string> want;
      if (longshot.find(name) != std::string::npos)
        for (size_t row = 1; row < grids["StringGrid14"].size(); ++row)
          if (grids["StringGrid14"][row][2] == "◎") {
            const std::string h = Horse(grids["StringGrid14"][row][1]);
            want.insert(want.end(), {"win " + h, "place " + h});
          }
      EXPECT_EQ(TicketsOf(race, signal), want) << signal;
    }
    std::vector<std::string> recommended;
    for (size_t i = 1; !small_field && i < view["lists"]["TFList"].size(); ++i) {
      const std::string line = view["lists"]["TFList"][i];
      const std::string h = line.substr(0, 2);
      if (line.find("番") == 2) recommended.insert(recommended.end(), {"win " + h, "place " + h});
    }
    EXPECT_EQ(TicketsOf(race, "tf"), recommended);
    std::vector<std::string> trio;
    for (size_t row = 1; !small_field && row < grids["StringGrid15"].size(); ++row)
      trio.push_back("trio " + grids["StringGrid15"][row][1].get<std::string>());
    EXPECT_EQ(TicketsOf(race, "trio"), trio);
    // Every ticket returned what the results tab lists for its combination (a dead heat: each
    // entry), or its stake as a refund.
    std::map<std::string, long long> listed;
    for (const auto& [bet, family] : {std::pair{"win", "Tan"}, std::pair{"place", "Fuku"},
                                      std::pair{"quinella", "Umaren"}, std::pair{"trio", "SRF"}}) {
      const json& kekka = view["families"][std::string("Kekka") + family];
      const json& harai = view["families"][std::string("Harai") + family];
      for (size_t i = 0; i < kekka.size(); ++i)
        if (const std::string k = kekka[i]; k.find_first_not_of(' ') != std::string::npos)
          listed[std::string(bet) + " " + k] += std::stoll(harai[i].get<std::string>());
    }
    for (const auto& [id, entry] : race["signals"].items())
      for (const json& t : entry["tickets"]) {
        const std::string key =
            t["bet"].get<std::string>() + " " + t["combination"].get<std::string>();
        const long long payoff = t["payoff"];
        if (!(payoff == 100 && listed[key] == 0)) {
          EXPECT_EQ(payoff, listed[key]) << id << " " << key;
        }
      }
    // The trio signal's return is the simulation's own amount returned.
    const std::string returned = labels["SRFkaishugakuLabel"];
    if (!trio.empty()) {
      EXPECT_EQ(race["signals"]["trio"]["return"].get<long long>(), std::stoll(returned));
    }
  }
}

TEST_F(BacktestCommandTest, CsvInCp932ToAFile) {
  const std::filesystem::path file = app_.path() / "backtest.csv";
  const test::CliRun run =
      Run({"--format", "csv", "--bets", "win,place", "--output", file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::optional<std::string> bytes = ReadFileBytes(file);
  ASSERT_TRUE(bytes);
  const std::optional<std::string> text = Cp932ToUtf8(*bytes);
  ASSERT_TRUE(text);
  const std::vector<std::string> lines = SplitLines(*text);
  ASSERT_EQ(lines.size(), 1u + 16u + 1u);  // header, the signals, the win market
  EXPECT_EQ(lines[0].rfind("ID,名称,レース数,点数,投資額,払戻額,的中数,的中率,回収率,", 0), 0u)
      << lines[0];
  EXPECT_NE(bytes->find("\r\n"), std::string::npos);
  // With win and place only, the quinella and trio signals bought nothing.
  for (const std::string& line : lines)
    if (line.rfind("honmei,", 0) == 0 || line.rfind("trio,", 0) == 0) {
      EXPECT_NE(line.find(",0,0,0,0,0,"), std::string::npos) << line;
    }
}

TEST_F(BacktestCommandTest, BadInputGetsAMessageAndAnUnloadableDayIsListed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--from", "2015-06-08", "--to", "2015-06-07"}, "より後の日付です"},
      {{"--from", "2015/06/07"}, "日付「2015/06/07」が正しくありません"},
      {{"--venue", "東亰"}, "競馬場「東亰」はありません"},
      {{"--surface", "砂"}, "馬場「砂」はありません"},
      {{"--bets", "win,exacta"}, "券種「exacta」はありません"},
      {{"--sweep", "30,abc"}, "--sweep の分数「abc」"},
      {{"--sweep", "30,20", "--second-before", "5"}, "--second-before、--second-at とは同時に"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }

  // A day of eight races cannot be analysed: it is listed and the other days are counted.
  std::vector<std::string> ra;
  for (int r = 1; r <= 8; ++r) ra.push_back(test::RaRecord(test::Key("20150531", "05", r), 8));
  test::WriteDayFile(app_.path() / "Data", "2015年05月31日.jvRA", ra);
  test::WriteDayFile(app_.path() / "Data", "2015年05月31日東京.jvSEr", test::SeFileLines({}));
  const test::CliRun run = Run({});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json out = json::parse(run.out);
  EXPECT_EQ(out["days"], 2);
  ASSERT_EQ(out["failed_days"].size(), 1u);
  EXPECT_EQ(out["failed_days"][0]["day"], "2015年05月31日");
  EXPECT_NE(run.err.find("2015年05月31日: "), std::string::npos) << run.err;

  // A pair of times needs the odds archive.
  const test::CliRun no_archive = Run({"--sweep", "20,5"});
  EXPECT_EQ(no_archive.exit_code, 1);
  EXPECT_EQ(no_archive.out, "");
  EXPECT_NE(no_archive.err.find("がありません"), std::string::npos) << no_archive.err;
}

// The simulated Saturday run by `autorun` (both snapshots and the results of every race, every
// announcement in the archive): at the recorded pair of times the figures are those of the day
// files, and the sweep gives a column per minute count.
class BacktestAtAPairTest : public test::SimulatedSaturday {};

TEST_F(BacktestAtAPairTest, TheRecordedPairGivesTheDayFilesFiguresAndTheSweepAColumnEach) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  const test::CliRun day =
      RunAt({"autorun", "--day", test::kSaturday, "--until", "17:30"}, "2026-06-06 09:30");
  ASSERT_EQ(day.exit_code, 0) << day.err;
  const test::CliRun plain = Run({"backtest"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const json recorded = json::parse(plain.out);
  ASSERT_GT(recorded["races"].get<int>(), 0);
  const test::CliRun pair = Run({"backtest", "--first-at", "09:40", "--second-before", "20"});
  ASSERT_EQ(pair.exit_code, 0) << pair.err;
  EXPECT_EQ(json::parse(pair.out), recorded);

  const test::CliRun sweep = Run({"backtest", "--sweep", "20,5"});
  ASSERT_EQ(sweep.exit_code, 0) << sweep.err;
  const json table = json::parse(sweep.out)["sweep"];
  EXPECT_EQ(table["first_at"], "09:40");
  EXPECT_EQ(table["minutes"], json::array({20, 5}));
  ASSERT_EQ(table["signals"].size(), recorded["signals"].size());
  for (size_t i = 0; i < table["signals"].size(); ++i) {
    const json& column = table["signals"][i];
    EXPECT_EQ(column["id"], recorded["signals"][i]["id"]);
    ASSERT_EQ(column["return_rate"].size(), 2u);
    EXPECT_EQ(column["return_rate"][0], recorded["signals"][i]["return_rate"]) << column["id"];
    EXPECT_EQ(column["races"][0], recorded["signals"][i]["races"]) << column["id"];
  }
  EXPECT_EQ(Run({"backtest", "--sweep", "20", "--per-race"}).exit_code, 2);
}

}  // namespace
}  // namespace torvane
