// The developer statistics: the fixed-position source line of a race built from a small stored
// day, the eight-class shares of the wide payoffs over all races and per group, the files and the
// refusal when the source file is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "export/developer_paths.h"
#include "export/developer_statistics.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::Key;
using test::Put;
using test::SmallDay;

// Right-aligns text in a field of width bytes by padding spaces on the left; the text must not be
// longer than the width.
void PutRight(std::string& line, int pos, int width, std::string_view text) {
  Put(line, pos, std::string(static_cast<size_t>(width) - text.size(), ' ') + std::string(text));
}
void PutWide(std::string& o3, int i, int j, std::string_view low, std::string_view high) {
  // The wide odds of a pair sit at positions derived from the pair's quinella index, lower odds
  // first and higher odds second.
  const int c = UmarenIndexOf(i, j);
  PutRight(o3, odds::WideLowPos(c), odds::kWideLen, low);
  PutRight(o3, odds::WideHighPos(c), odds::kWideLen, high);
}

// Nine races of eight horses at 中山 on 2006-01-15. Race 1: win odds of both snapshots (snapshot 2
// ranks two horses only), wide odds and three wide payoffs. Race 2: a wide payoff without
// popularity. Race 3: a dirt race with one wide payoff.
struct StatisticsDay {
  SmallDay d{9, 8};
  std::unique_ptr<DayData> day = NewDayData();
  int races = 0;

  StatisticsDay() {
    // The two-character field at 617 and the three-character condition become the five code
    // characters ending the source line: "13" and "005" give "13005", "12" and "703" in race 3
    // give "12703".
    Put(d.ra_lines[0], 617, "13");
    Put(d.ra_lines[0], ra::kCondition, "005");
    // With these values race 3 prints as "ダ1200m" in its source line.
    Put(d.ra_lines[2], ra::kTrackType, "24");
    Put(d.ra_lines[2], ra::kDistance, "1200");
    Put(d.ra_lines[2], 617, "12");
    Put(d.ra_lines[2], ra::kCondition, "703");

    const std::string key1 = Key(SmallDay::kDate, "06", 1);
    // Every snapshot slot starts as a blank record of the kind's width; only the first two are
    // replaced, by records taken at 0940 and 1440.
    d.odds_lines[1].assign(18, std::string(960, ' '));
    std::string first = test::OddsRecord(1, key1, "0940");
    // Odds are written in tenths: 30 prints as 3.0; index 0 is unused so the array is indexed by
    // horse number.
    const char* tan[] = {"", "30", "50", "80", "100", "120", "150", "200", "300"};
    for (int h = 1; h <= 8; ++h) test::PutTan(first, h, tan[h]);
    std::string second = test::OddsRecord(1, key1, "1440");
    // These become the leading favourites 2.5 and 4.1 of race 1's expected line, horse 2 before
    // horse 1.
    test::PutTan(second, 1, "41");
    test::PutTan(second, 2, "25");
    d.odds_lines[1][0] = first;
    d.odds_lines[1][1] = second;

    d.odds_lines[3].assign(18, std::string(2652, ' '));
    std::string wide1 = test::OddsRecord(3, key1, "0940");
    // 1-3 keeps its snapshot 1 odds, printed as 4.0 and 5.5 beside its payoff.
    PutWide(wide1, 1, 3, "40", "55");
    PutWide(wide1, 3, 7, "200", "250");  // replaced by snapshot 2
    std::string wide2 = test::OddsRecord(3, key1, "1440");
    // 3-7 prints as 12.3 and 15.0, the values of the later snapshot.
    PutWide(wide2, 3, 7, "123", "150");
    d.odds_lines[3][0] = wide1;
    d.odds_lines[3][1] = wide2;

    std::string hr1 = test::BlankRecord(RecordKind::HR, key1);
    // Each 16-character entry is a pair, a nine-digit payout and a three-digit popularity, as the
    // expected lines show: 0307, 000001450, 005 print as 3- 7, 1450円, 5人.
    Put(hr1, hr::kWide.combination, "0307000001450005" "0103000000330001" "0107000000780003");
    std::string hr2 = test::BlankRecord(RecordKind::HR, Key(SmallDay::kDate, "06", 2));
    // Race 2's only wide payoff has popularity 000, which leaves race 2 without a source line.
    Put(hr2, hr::kWide.combination, "0102000000500000");
    std::string hr3 = test::BlankRecord(RecordKind::HR, Key(SmallDay::kDate, "06", 3));
    Put(hr3, hr::kWide.combination, "0203000000990002");
    d.Write();
    // The payoff records go into their own .jvHR file beside the files SmallDay::Write produces.
    test::WriteDayFile(d.data, SmallDay::kEntryUtf8 + ".jvHR", {hr1, hr2, hr3});
    const DayLoadResult loaded = d.Load(*day);
    EXPECT_EQ(loaded.outcome, LoadOutcome::Loaded) << loaded.message;
    races = static_cast<int>(loaded.race_list.size());
  }
};

TEST(DeveloperStatistics, SourceLinesHoldEveryFieldAtItsPosition) {
  StatisticsDay s;
  const std::vector<std::string> lines = DayStatisticsLines(*s.day, s.races);
  // Only races 1 and 3 yield lines, in race order.
  ASSERT_EQ(lines.size(), 2u) << "race 2 has no wide popularity, races 4-9 no payoffs";
  const std::string blank_odds(7, ' ');
  // 1-7 has a payoff but no wide odds in either snapshot, so both odds fields stay seven blanks.
  const std::string race1 = Utf8ToCp932Lossy(
      "20060115中山 1R  8頭 芝1600m 単    2.5    4.1    8.0"
      " 結果: 3- 7    12.3    15.0    1450円  5人"
      " 結果: 1- 3     4.0     5.5     330円  1人"
      " 結果: 1- 7 " + blank_odds + " " + blank_odds + "     780円  3人"
      "13005");
  EXPECT_EQ(lines[0], race1);
  // Each source line is a fixed 183 bytes, which later code reads by position.
  EXPECT_EQ(lines[0].size(), 183u);
  // An unused payoff slot prints blank combination and odds with 0円 and 0人.
  const std::string no_payoff = "      " + blank_odds + " " + blank_odds + "       0円  0人";
  // Race 3 has no win odds, so its twenty-character favourites field is blank.
  const std::string race3 = Utf8ToCp932Lossy(
      "20060115中山 3R  8頭 ダ1200m 単 " + std::string(20, ' ') +
      " 結果: 2- 3 " + blank_odds + " " + blank_odds + "     990円  2人"
      " 結果:" + no_payoff + " 結果:" + no_payoff + "12703");
  EXPECT_EQ(lines[1], race3);
  // Positions of the table: favourites 33-52, payoffs from 59, 101 and 143, codes 179-183.
  EXPECT_EQ(FieldAt(lines[0], 33, 20), "   2.5    4.1    8.0");
  EXPECT_EQ(FieldAt(lines[0], 101, 5), " 1- 3");
  EXPECT_EQ(FieldAt(lines[0], 143, 5), " 1- 7");
  EXPECT_EQ(FieldAt(lines[0], 179, 5), "13005");
}

TEST(DeveloperStatistics, OnlyDaysAfter2004TakePart) {
  struct Case {
    const char* entry_utf8;
    bool included;
  } cases[] = {{"2005年01月05日", true}, {"2004年12月26日", false}, {"2015年06月07日", true},
               {"1999年01月01日", false}, {"abcd年01月01日", false}, {"", false}};
  // Only days from 2005 on are included; a non-numeric year or an empty entry is excluded too.
  for (const Case& c : cases)
    EXPECT_EQ(StatisticsIncludesDay(Utf8ToCp932Lossy(c.entry_utf8)), c.included) << c.entry_utf8;
}

// A source line of the given course, horses, codes and three (payout, lower odds) payoffs; the
// texts go in as written, so a field can also hold something that is not a number.
std::string TokeiLine(const char* track_utf8, int distance, int horses, std::string_view codes,
                      const std::string (&payout)[3], const std::string (&lower)[3]) {
  // Right-aligns a field to seven characters so an arbitrary text still keeps the fixed layout.
  auto right = [](const std::string& text) { return Format("%7s", text.c_str()); };
  // Rebuilds the source layout of DayStatisticsLines: date, venue and race, horse count, course,
  // distance, blank favourites, then three payoffs of pair 1-2 with higher odds fixed at 99.9.
  std::string line = Utf8ToCp932Lossy("20150607函館11R ") + Format("%2d", horses) +
                     Utf8ToCp932Lossy("頭 ") + Utf8ToCp932Lossy(track_utf8) +
                     Format("%4d", distance) + Utf8ToCp932Lossy("m 単 ") + std::string(20, ' ');
  for (int k = 0; k < 3; ++k)
    line += Utf8ToCp932Lossy(" 結果: 1- 2 ") + right(lower[k]) + "    99.9 " + right(payout[k]) +
            Utf8ToCp932Lossy("円  1人");
  // The five code characters close the line; the test checks the result is 183 bytes.
  return line + std::string(codes);
}

// CP932 lines are turned into UTF-8 so whole blocks compare against readable literals.
std::vector<std::string> Utf8Lines(const std::vector<std::string>& cp932) {
  std::vector<std::string> out;
  for (const std::string& line : cp932) out.push_back(Cp932ToUtf8Lossy(line));
  return out;
}

TEST(DeveloperStatistics, ClassesTheWidePayoffsByTheirRatioToTheOdds) {
  // Payoff 1: ratios 0.5, 0.7 (a class boundary), 1.0 and 1.3; payoff 2: 0.95 and two payoffs
  // that do not count (payout 0, odds not a number); payoff 3: never counted.
  const std::vector<std::string> tokei = {
      TokeiLine("芝", 1600, 16, "13005", {"500", "950", "0"}, {"10.0", "10.0", "10.0"}),
      TokeiLine("芝", 1600, 16, "13005", {"700", "0", "500"}, {"10.0", "10.0", "0.0"}),
      TokeiLine("ダ", 1200, 8, "12703", {"1000", "500", "x"}, {"10.0", "abc", "5.0"}),
      TokeiLine("芝", 2000, 16, "13005", {"1300", "", ""}, {"10.0", "", ""}),
  };
  // The hand-built line matches the real source width, so the positional reads see the fields
  // where DayStatisticsLines puts them.
  ASSERT_EQ(tokei[0].size(), 183u);
  // The class is the ratio of payout to lower odds times 100, e.g. 500 / (10.0 × 100) = 0.5; as
  // expected here 0.7 falls in 20～30%減, 1.0 in 0～10%増 and 1.3 in 30%超増, and each block's shares
  // divide by its counted payoffs only.
  EXPECT_EQ(Utf8Lines(WideRatioLines(tokei)),
            (std::vector<std::string>{
                "【1,2着】", "　30%超減: 25.0％", "20～30%減: 25.0％", "10～20%減:  0.0％",
                " 0～10%減:  0.0％", " 0～10%増: 25.0％", "10～20%増:  0.0％", "20～30%増:  0.0％",
                "　30%超増: 25.0％",
                "【1,3着】", "　30%超減:  0.0％", "20～30%減:  0.0％", "10～20%減:  0.0％",
                " 0～10%減:100.0％", " 0～10%増:  0.0％", "10～20%増:  0.0％", "20～30%増:  0.0％",
                "　30%超増:  0.0％",
                "【2,3着】", "　30%超減:  0.0％", "20～30%減:  0.0％", "10～20%減:  0.0％",
                " 0～10%減:  0.0％", " 0～10%増:  0.0％", "10～20%増:  0.0％", "20～30%増:  0.0％",
                "　30%超増:  0.0％"}));

  struct Case {
    StatisticsGrouping grouping;
    std::vector<std::string> headings;
  } cases[] = {
      {StatisticsGrouping::Course, {"《ダ1200m》  1レース", "《芝1600m》  2レース", "《芝2000m》  1レース"}},
      {StatisticsGrouping::Condition, {"《12 未勝利》  1レース", "《13 500万円下》  3レース"}},
      {StatisticsGrouping::Horses, {"《 8頭》  1レース", "《16頭》  3レース"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = Utf8Lines(GroupedRatioLines(tokei, c.grouping));
    // Each group is its heading plus the three nine-line blocks, 28 lines in all.
    ASSERT_EQ(lines.size(), c.headings.size() * 28);
    for (size_t g = 0; g < c.headings.size(); ++g) {
      // Group headings count every race of the group, including races none of whose payoffs
      // counted.
      EXPECT_EQ(lines[g * 28], c.headings[g]);
      EXPECT_EQ(lines[g * 28 + 1], "【1,2着】");
    }
  }
  // One group's shares: the 1600 m group holds the ratios 0.5 and 0.7 of payoff 1.
  const std::vector<std::string> course = Utf8Lines(GroupedRatioLines(tokei, StatisticsGrouping::Course));
  EXPECT_EQ(course[28 + 2], "　30%超減: 50.0％");
  EXPECT_EQ(course[28 + 3], "20～30%減: 50.0％");
}

TEST(DeveloperStatistics, FilesAndTheMissingSourceRefusal) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "HPupload";
  struct Command {
    const char* name;
    StatisticsFileResult (*run)(const fs::path&);
  } commands[] = {
      {"tokeiWid1.txt", [](const fs::path& a) { return WriteWideRatioFile(a); }},
      {"tokeiWid1CC.txt",
       [](const fs::path& a) { return WriteGroupedRatioFile(a, StatisticsGrouping::Course); }},
      {"tokeiWid1JO.txt",
       [](const fs::path& a) { return WriteGroupedRatioFile(a, StatisticsGrouping::Condition); }},
      {"tokeiWid1TO.txt",
       [](const fs::path& a) { return WriteGroupedRatioFile(a, StatisticsGrouping::Horses); }},
  };
  for (const Command& c : commands) {
    // Before tokei.txt exists every command refuses with the same message and writes no file.
    const StatisticsFileResult refused = c.run(dir.path());
    EXPECT_FALSE(refused.ok) << c.name;
    EXPECT_EQ(refused.error, MissingStatisticsSourceMessage());
    EXPECT_FALSE(fs::exists(folder / c.name));
  }

  StatisticsDay s;
  const StatisticsFileResult source =
      WriteStatisticsSource(dir.path(), DayStatisticsLines(*s.day, s.races));
  ASSERT_TRUE(source.ok) << source.error;
  EXPECT_EQ(source.path, folder / "tokei.txt");
  const std::optional<std::string> bytes = ReadFileBytes(source.path);
  ASSERT_TRUE(bytes);
  // Two lines of 183 bytes, each ended by CRLF.
  EXPECT_EQ(bytes->size(), 2 * (183u + 2));
  EXPECT_EQ(bytes->substr(183, 2), "\r\n");

  // With the source present each command now writes its own file in HPupload.
  for (const Command& c : commands) {
    const StatisticsFileResult written = c.run(dir.path());
    ASSERT_TRUE(written.ok) << c.name << written.error;
    EXPECT_EQ(written.path, folder / c.name);
  }
  // Race 1 counts 1450 / 1230 (10-20 % up) and 330 / 400 (10-20 % down); race 3 has no odds.
  const std::vector<std::string> ratio = Utf8Lines(*ReadLines(folder / "tokeiWid1.txt"));
  EXPECT_EQ(ratio[6], "10～20%増:100.0％");
  EXPECT_EQ(ratio[9 + 3], "10～20%減:100.0％");
  // Both source races have eight horses, so the horse grouping makes one group of two races.
  EXPECT_EQ(Utf8Lines(*ReadLines(folder / "tokeiWid1TO.txt"))[0], "《 8頭》  2レース");
}

}  // namespace
}  // namespace torvane
