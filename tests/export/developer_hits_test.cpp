// The developer hit lists: which basic bets are hits under each threshold, the exact fragment and
// cumulative lines (red or blue by payout), the files written, and the refusals.
#include <gtest/gtest.h>

#include "analysis/day_loader.h"
#include "export/developer_hits.h"
#include "export/developer_paths.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// A race of 中山 (06), race 11, with hand-written basic-bet tables and results tab.
struct HitRace {
  // The day is declared before race because race binds to day->Slots[0] during member
  // initialisation; the unique_ptr keeps that slot at one address for the life of the fixture.
  std::unique_ptr<DayData> day = NewDayData();
  RaceSlot& race = day->Slots[0];
  RaceModel model;

  HitRace() {
    // The hit fields are cut from this key: characters 0-7 give the date 20060115, 8-9 the venue
    // 06 and 14-15 the race number 11, as the checks after the first test and in the golden-day
    // test show.
    race.RaceKey = "2006011506010111";
    std::string ra = test::RaRecord("2006011506010111", 16);
    // The text put at offset 593 is what the first test expects back as the hit's short_name.
    test::Put(ra, 593, Utf8ToCp932Lossy("テスト特別Ｓ"));
    day->RawRA[0].Assign(ra);
    // The 本命 table holds two combinations, 3-7 and 1-3; its "kumi" column is the label a hit
    // carries, compared with the results texts as written, leading blanks included.
    model.GridNamed("StringGrid11") = {{"No", "kumi", "oz"},
                                       {" 1", " 3- 7", "   12.3"},
                                       {" 2", " 1- 3", "   15.0"}};
    // The 中穴 table holds only 2-5, which pays only as a wide.
    model.GridNamed("StringGrid13") = {{"No", "kumi", "oz"}, {" 3", " 2- 5", "   30.1"}};
    // 穴: the placeholder row; an empty combination of the results tab never matches it.
    model.GridNamed("StringGrid12") = {{"No", "kumi", "oz"}, {"", CP932("　").data(), ""}};
    // Only the first of the three quinella slots is filled: 3-7 pays 9999, a hit for both
    // thresholds of the first test and still blue in the fragment.
    model.Family("KekkaUmaren", 3) = {" 3- 7", "", ""};
    model.Family("HaraiUmaren", 3) = {"    9999", "", ""};
    // 4-6 pays 90000 but no table holds it, so even the {10000, 90000} case finds nothing there;
    // 1-3 at 3000 and 2-5 at 3001 sit on either side of the 3000 long-shot limit.
    model.Family("KekkaWide", 7) = {" 3- 7", " 1- 3", " 2- 5", " 4- 6", "", "", ""};
    model.Family("HaraiWide", 7) = {"    5000", "    3000", "    3001", "   90000", "", "", ""};
  }
  // FindHits reads the three tables from the model, the payoffs from the slot and the date, venue
  // and race number from the slot, with the raw RA view supplying the short name.
  std::vector<Hit> Find(HitThresholds t) const {
    return FindHits(model, race, day->RawRA[0].view(), t);
  }
};

// Reduces hits to one comparable string in their order, e.g. "U 3- 7=9999;" for the quinella hit;
// any bet other than Umaren prints as W.
std::string Describe(const std::vector<Hit>& hits) {
  std::string out;
  for (const Hit& h : hits)
    out += (h.bet == HitBet::Umaren ? "U" : "W") + h.label + "=" + std::to_string(h.payout) + ";";
  return out;
}

TEST(DeveloperHits, BasicBetsMatchThePayoffsAboveTheThreshold) {
  HitRace r;
  // Tables 本命, 中穴, 穴 in order, each row's quinella match before its wide match.
  EXPECT_EQ(Describe(r.Find(kEveryHit)), "U 3- 7=9999;W 3- 7=5000;W 1- 3=3000;W 2- 5=3001;");
  // "穴的中": quinella above 5000, wide above 3000 (3000 itself is no hit).
  EXPECT_EQ(Describe(r.Find(kLongShotHits)), "U 3- 7=9999;W 3- 7=5000;W 2- 5=3001;");
  // No quinella payout exceeds 10000, and 90000 is neither above 90000 nor on a combination in any
  // table.
  EXPECT_EQ(Describe(r.Find({10000, 90000})), "");

  // The first hit of kEveryHit is the quinella 3-7, so its fields come from the race key and the
  // RA record.
  const Hit hit = r.Find(kEveryHit).front();
  EXPECT_EQ(hit.date, "20060115");
  EXPECT_EQ(hit.venue_code, "06");
  EXPECT_EQ(hit.race_number, "11");
  EXPECT_EQ(hit.short_name, CP932("テスト特別Ｓ"));
}

// The colour limits include their value, unlike the hit thresholds: quinella 10000 and wide 5000
// are red with lis1.gif, one yen less is blue with lis2.gif.
TEST(DeveloperHits, FragmentLinesAreRedFromTheirBetsThreshold) {
  struct Case {
    HitBet bet;
    int payout;
    const char* expected_utf8;
  } cases[] = {
      {HitBet::Umaren, 9999,
       R"(<img src="./image/lis2.gif"><font color="blue">中山11R[馬連　]：　 3- 7/配当    9999円　テスト特別Ｓ</font><br>)"},
      {HitBet::Umaren, 10000,
       R"(<img src="./image/lis1.gif"><font color="red">中山11R[馬連　]：　 3- 7/配当   10000円　テスト特別Ｓ</font><br>)"},
      {HitBet::Wide, 4999,
       R"(<img src="./image/lis2.gif"><font color="blue">中山11R[ワイド]：　 3- 7/配当    4999円　テスト特別Ｓ</font><br>)"},
      {HitBet::Wide, 5000,
       R"(<img src="./image/lis1.gif"><font color="red">中山11R[ワイド]：　 3- 7/配当    5000円　テスト特別Ｓ</font><br>)"},
  };
  for (const Case& c : cases) {
    // Aggregate order of Hit: bet, date, venue code, race number, label, payout, short name
    // (CP932).
    Hit hit{c.bet, "20060115", "06", "11", " 3- 7", c.payout, Utf8ToCp932Lossy("テスト特別Ｓ")};
    // HitLine yields CP932 bytes, so they are turned back into UTF-8 to compare with the literals.
    EXPECT_EQ(Cp932ToUtf8Lossy(HitLine(hit)), c.expected_utf8);
  }
  // A one-digit race number is padded; a blank short name stays twelve blanks.
  Hit early{HitBet::Wide, "20060115", "06", "01", " 1- 2", 120, ""};
  EXPECT_EQ(Cp932ToUtf8Lossy(HitLine(early)),
            R"(<img src="./image/lis2.gif"><font color="blue">中山 1R[ワイド]：　 1- 2/配当     120円　            </font><br>)");
  // The cumulative line is date, venue code, race number, bet, combination and payout only, with
  // no image, colour or short name.
  EXPECT_EQ(Cp932ToUtf8Lossy(CumulativeHitLine(early)),
            "20060115"
            "0601R[ワイド]：　 1- 2/配当     120円");
}

TEST(DeveloperHits, SavesTheFragmentAndAppendsToTheCumulativeList) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "HPupload";

  // No hit: nothing written, not even the folder.
  HitListSave none = SaveHitLists(dir.path(), "20060115", {});
  EXPECT_FALSE(none.written);
  EXPECT_TRUE(none.error.empty());
  EXPECT_FALSE(fs::exists(folder));

  HitRace r;
  const std::vector<Hit> hits = r.Find(kLongShotHits);
  HitListSave saved = SaveHitLists(dir.path(), "20060115", hits);
  ASSERT_TRUE(saved.written) << saved.error;
  // The fragment file is named TK plus the date plus .txt inside HPupload.
  EXPECT_EQ(saved.hit_list, folder / "TK20060115.txt");
  // The fragment is CP932 with CRLF endings: a heading line, one line per hit in the order found,
  // then the closing </pre>; only the 5000 wide reaches red.
  const std::string expected_fragment = Utf8ToCp932Lossy(
      "<pre><img src=\"./image/balist.gif\"><font color=\"black\">【Torvane２ for JRA-VAN Data "
      "Lab.】</font><br>\r\n"
      "<img src=\"./image/lis2.gif\"><font color=\"blue\">中山11R[馬連　]：　 3- 7/配当    9999円　"
      "テスト特別Ｓ</font><br>\r\n"
      "<img src=\"./image/lis1.gif\"><font color=\"red\">中山11R[ワイド]：　 3- 7/配当    5000円　"
      "テスト特別Ｓ</font><br>\r\n"
      "<img src=\"./image/lis2.gif\"><font color=\"blue\">中山11R[ワイド]：　 2- 5/配当    3001円　"
      "テスト特別Ｓ</font><br>\r\n"
      "</pre>\r\n");
  EXPECT_EQ(ReadFileBytes(saved.hit_list), expected_fragment);
  // hit_list_text carries the same bytes that were written to the file.
  EXPECT_EQ(saved.hit_list_text, expected_fragment);

  // The first save starts Manbaken.txt with its title line, followed by one cumulative line per
  // hit.
  const std::vector<std::string> first_three = {
      Utf8ToCp932Lossy(" Torvane２ for JRA-VAN Data Lab."),
      Utf8ToCp932Lossy("200601150611R[馬連　]：　 3- 7/配当    9999円"),
      Utf8ToCp932Lossy("200601150611R[ワイド]：　 3- 7/配当    5000円"),
      Utf8ToCp932Lossy("200601150611R[ワイド]：　 2- 5/配当    3001円")};
  EXPECT_EQ(ReadLines(folder / "Manbaken.txt"), first_three);

  // A second list is appended to the cumulative one; the fragment is replaced.
  ASSERT_TRUE(SaveHitLists(dir.path(), "20060115", {hits[0]}).written);
  std::vector<std::string> four = first_three;
  four.push_back(first_three[1]);
  EXPECT_EQ(ReadLines(folder / "Manbaken.txt"), four);
  // The fragment is rewritten, not appended: heading, the one hit and </pre> make three lines.
  EXPECT_EQ(ReadLines(folder / "TK20060115.txt")->size(), 3u);
}

TEST(DeveloperHits, RefusesADateThatIsNotEightDigits) {
  HitRace r;
  const std::vector<Hit> hits = r.Find(kEveryHit);
  // Each date fails the eight-digit rule in its own way: a path, seven digits, separators, a
  // trailing slash, blanks.
  for (std::string_view date : {"../../x1", "2006011", "2006-1-5", "20060115/", "        "}) {
    // A fresh directory per date keeps the folder check of one case from seeing another case's
    // folder.
    test::TempDir dir;
    HitListSave saved = SaveHitLists(dir.path(), date, hits);
    EXPECT_FALSE(saved.written) << date;
    EXPECT_FALSE(saved.error.empty()) << date;
    EXPECT_FALSE(fs::exists(dir.path() / "HPupload")) << date;
  }
  EXPECT_EQ(HitListFileName("20150607"), "TK20150607.txt");
  // A non-digit character gives no file name at all rather than a sanitised one.
  EXPECT_EQ(HitListFileName("2015060/"), std::nullopt);
}

TEST(DeveloperHits, CollectsTheHitsOfAGoldenDay) {
  test::TempDir dir;
  // The golden day is loaded from a copy in the temporary directory.
  test::CopyTree(test::TestDataDir() / "golden" / "2015-06-07" / "Data", dir.path() / "Data");
  std::unique_ptr<DayData> day = NewDayData();
  Deriver deriver;
  const DayLoadResult loaded = LoadDay(*day, deriver, dir.path() / "Data",
                                       Utf8ToCp932Lossy("2015年06月07日"), LoadSettings{}, "");
  ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded);
  const int races = static_cast<int>(loaded.race_list.size());
  EXPECT_EQ(DayDate(*day), "20150607");

  // Both lists are gathered over every loaded race with default pipeline settings; only the
  // thresholds differ.
  const std::vector<Hit> every = CollectDayHits(*day, races, PipelineSettings{}, kEveryHit);
  const std::vector<Hit> long_shots = CollectDayHits(*day, races, PipelineSettings{}, kLongShotHits);
  ASSERT_FALSE(every.empty());
  // The golden day must hold some hit at or below the long-shot limits, so the long-shot list is
  // strictly shorter.
  EXPECT_LT(long_shots.size(), every.size());
  // Every long-shot hit is among all hits, above its threshold; each hit is a payoff of its race.
  for (const Hit& h : long_shots) {
    // The long-shot limits are strict: above 5000 for a quinella, above 3000 for a wide.
    EXPECT_GT(h.payout, h.bet == HitBet::Umaren ? 5000 : 3000);
    // Matching the described hit as a substring of the full description shows the same bet, label
    // and payout appear among all hits.
    EXPECT_NE(Describe(every).find(Describe({h})), std::string::npos);
  }
  for (const Hit& h : every) {
    bool paid = false;
    for (int i = 0; i < races; ++i) {
      const RaceSlot& race = day->Slots[i];
      // The hit's race is found by comparing date, venue and race number with the same key slices
      // FindHits uses.
      const std::string_view key = race.RaceKey.view();
      if (key.substr(0, 8) != h.date || key.substr(8, 2) != h.venue_code ||
          key.substr(14, 2) != h.race_number)
        continue;
      // Every race that matched a hit has more than four horses.
      EXPECT_GT(race.Horses(), 4);
      // Quinella payoffs live in slots 1-3 and wide payoffs in slots 1-7; a hit counts as paid
      // when its label and payout equal one slot of its bet.
      for (int k = 1; k <= 3; ++k)
        paid |= h.bet == HitBet::Umaren && race.HaraiUmarenKumi[k] == h.label &&
                race.HaraiUmarenYen[k] == h.payout;
      for (int k = 1; k <= 7; ++k)
        paid |= h.bet == HitBet::Wide && race.HaraiWideKumi[k] == h.label &&
                race.HaraiWideYen[k] == h.payout;
    }
    EXPECT_TRUE(paid) << Describe({h});
  }
}

}  // namespace
}  // namespace torvane
