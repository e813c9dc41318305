// Tests of the grids' layouts and paint rules: shared colour tables, the odds bands and scores of
// the text tables, the hit tests against the payoff record, the crossed-out empty cell, and the
// owner-drawn horse tables drawn from a small hand-built race.
#include "views/grid_styles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "views/grid_layouts.h"

namespace torvane {
namespace {

// Converts a UTF-8 literal into the CP932 bytes that the grids hold and compare against. A failed
// conversion gives "?" rather than an empty string.
std::string Sjis(const std::string& utf8) { return Utf8ToCp932(utf8).value_or("?"); }

// The background expected wherever a text cell gets no band and no hit colour, as with place odds
// of 1.3 or a label that matches no payoff.
const Color kInfo = Color::InfoBackground();

// One race in slot 0 of a fresh day, with the model's grids as the window creates them.
struct Race {
  // Each Race owns a fresh day, so no test sees another test's slots, figures or payoff bytes.
  std::unique_ptr<DayData> day = NewDayData();
  RaceModel model;

  explicit Race(int horses) {
    // Blanks the whole payoff record first, so only the entries a test writes with PutPayoff can
    // match a cell.
    day->RawHR[0].Blank();
    // The horse count is stored as two-digit text, so 8 becomes "08" and 14 becomes "14".
    day->Slots[0].HorseCount = Format("%02d", horses);
    // Gives every grid its header row, as GridLayouts checks below. The grid-based tests need it
    // before they resize or read cells.
    InitGrids(model);
  }
  RaceSlot& slot() { return day->Slots[0]; }
  RaceAnalysis& analysis() { return day->Analysis[0]; }
  // The context is built on each call, so styles always read the current state of slot 0. That
  // includes changes the test makes after construction.
  RaceContext ctx() const { return RaceContext{*day, 0, nullptr, 2026}; }

  // Writes text at a 1-based position of the payoff record.
  void PutHr(int pos, std::string_view text) {
    // The position is 1-based, so position 1 is bytes[0]. Only text.size() bytes change and no
    // terminator is written, so neighbouring fields stay blank.
    std::memcpy(day->RawHR[0].bytes + pos - 1, text.data(), text.size());
  }
  void PutPayoff(const PayoffLayout& l, int k, std::string_view combination) {
    // Entry k of a payoff kind starts step * k bytes after its first combination. For example,
    // PutPayoff(hr::kWide, 1, "0312") writes at l.combination + l.step.
    PutHr(l.combination + l.step * k, combination);
  }

  CellStyle Text(std::string_view grid, int row, int col, std::string_view text) const {
    // Asks for the style that the owner-drawn text tables would use for this cell text, with the
    // current model and day.
    return TextCellStyle(grid, row, col, text, model, ctx());
  }
  // The horse tables: rows 1..n showing the given horse numbers (blank: a spare row).
  void SetHorseRows(std::string_view grid, const std::vector<std::string>& numbers) {
    // Grids are looked up by name, so a typo in the grid name goes to whatever GridNamed does with
    // an unknown name.
    Grid& g = model.GridNamed(grid);
    // Keeps the header row and the column count and adds one row per number. {" 1", " 2", "  "}
    // gives four rows, with row 3 as the spare.
    ResizeGrid(g, numbers.size() + 1, g[0].size());
    // Column 1 holds the horse number. The horse-table drawing reads it to decide whether a row is
    // drawn at all.
    for (size_t i = 0; i < numbers.size(); ++i) g[i + 1][1] = numbers[i];
  }
  CellDrawing Drawn(std::string_view grid, int row, int col) const {
    // Returns the segments, colours and lines that the owner-drawn horse tables would paint for
    // this cell.
    return HorseCellDrawing(grid, row, col, model, ctx());
  }
};

// Keeps only the segment texts, in order, so expectations can compare line contents apart from
// colours and x positions.
std::vector<std::string> Texts(const std::vector<TextSegment>& line) {
  std::vector<std::string> out;
  for (const auto& s : line) out.push_back(s.text);
  return out;
}

// Every grid name starts with exactly the header row. The width of that row, the layout's column
// count and its number of column widths must all agree.
TEST(GridLayouts, EveryGridGetsItsHeaderRowAndALayoutOfTheSameWidth) {
  RaceModel model;
  InitGrids(model);
  for (std::string_view name : GridNames()) {
    const Grid* g = model.FindGrid(name);
    ASSERT_NE(g, nullptr) << name;
    ASSERT_EQ(g->size(), 1u) << name;
    const GridLayout l = LayoutOf(name);
    EXPECT_EQ((*g)[0].size(), static_cast<size_t>(l.columns)) << name;
    EXPECT_EQ(l.column_widths.size(), static_cast<size_t>(l.columns)) << name;
  }
  // The bet table's header row holds three cells, and the first is empty.
  EXPECT_EQ(model.FindGrid("StringGrid11")->at(0),
            (std::vector<std::string>{"", Sjis("本命"), Sjis("オッズ")}));
  EXPECT_EQ(model.Cell("StringGrid2", 0, 14), Sjis("結果"));
  // StringGrid1 is expected to have a layout of zero columns.
  EXPECT_EQ(LayoutOf("StringGrid1").columns, 0);
}

TEST(SharedColors, BracketColoursAndRankRule) {
  struct Case {
    int w;
    std::optional<Color> bg, text;
  };
  // Brackets 1..8 have fixed background and text colours; 0 and 9 fall outside and get neither.
  // Only brackets 1 and 5 use black text.
  const std::vector<Case> brackets = {
      {1, colors::kWhite, colors::kBlack},  {2, colors::kGrey, colors::kWhite},
      {3, colors::kRed, colors::kWhite},    {4, colors::kBlue, colors::kWhite},
      {5, colors::kYellow, colors::kBlack}, {6, colors::kLime, colors::kWhite},
      {7, colors::kOrange, colors::kWhite}, {8, colors::kPink, colors::kWhite},
      {0, std::nullopt, std::nullopt},      {9, std::nullopt, std::nullopt},
  };
  for (const Case& c : brackets) {
    EXPECT_EQ(BracketBackground(c.w), c.bg) << c.w;
    EXPECT_EQ(BracketTextColor(c.w), c.text) << c.w;
  }
  // Rank 1 is red, ranks 2 and 3 are blue, rank 4 is black, and rank 0 has no colour.
  EXPECT_EQ(RankColor(1), colors::kRed);
  EXPECT_EQ(RankColor(2), colors::kBlue);
  EXPECT_EQ(RankColor(3), colors::kBlue);
  EXPECT_EQ(RankColor(4), colors::kBlack);
  EXPECT_EQ(RankColor(0), std::nullopt);

  // Text tables paint the bracket colour behind black text; a non-number gets no colour.
  Race race(8);
  // Bracket 3 keeps its red background in these tables, but its text is black instead of the
  // shared white. Header row 0 is silver.
  for (std::string_view grid : {"StringGrid9", "StringGrid10", "StringGrid14"}) {
    CellStyle st = race.Text(grid, 1, 0, "3");
    EXPECT_EQ(st.background, colors::kRed) << grid;
    EXPECT_EQ(st.text_color, colors::kBlack) << grid;
    EXPECT_EQ(race.Text(grid, 1, 0, "x").background, std::nullopt) << grid;
    EXPECT_EQ(race.Text(grid, 0, 0, Sjis("枠")).background, colors::kSilver) << grid;
  }
}

TEST(AnalysisTableStyle, HorseNumberBandsByLowerPlaceOddsOfTheLatestSnapshot) {
  struct Case {
    double place_odds;
    std::optional<Color> bg;
  };
  // Place odds come from tenths, so 1.1 is 11 / 10.0 exactly as the derivation stores it.
  const std::vector<Case> cases = {
      {10 / 10.0, colors::kSalmon}, {11 / 10.0, colors::kAqua}, {12 / 10.0, colors::kLightYellow},
      {13 / 10.0, kInfo},           {0.0, kInfo},               {-1.0, kInfo},
  };
  // A fresh race per case, so the FukuOzLow values of one case cannot leak into the next.
  for (const Case& c : cases) {
    Race race(8);
    // Marks that the second snapshot's win and place odds exist. Only then does the band come from
    // FukuOzLow[2].
    race.slot().OzPresent[kO1][2] = true;
    race.slot().FukuOzLow[1][3] = 1.0;  // snapshot 1 must not count once snapshot 2 exists
    // The bands by case: 1.0 is salmon, 1.1 aqua and 1.2 light yellow. The value 1.3 gets no band,
    // and neither does 0 or -1.
    race.slot().FukuOzLow[2][3] = c.place_odds;
    EXPECT_EQ(race.Text("StringGrid10", 3, 1, " 3").background, c.bg) << c.place_odds;
  }
  // Without the snapshot-2 presence flag, snapshot 1's 1.0 decides and gives salmon, although
  // snapshot 2 holds 1.3.
  Race first_only(8);
  first_only.slot().FukuOzLow[1][3] = 1.0;
  first_only.slot().FukuOzLow[2][3] = 1.3;
  EXPECT_EQ(first_only.Text("StringGrid10", 3, 1, " 3").background, colors::kSalmon);
  // Only a cell text that names a horse gets a band. An empty text or "-2" gets no colour.
  EXPECT_EQ(first_only.Text("StringGrid10", 3, 1, "").background, std::nullopt);
  EXPECT_EQ(first_only.Text("StringGrid10", 3, 1, "-2").background, std::nullopt);

  // The name turns red for a signal horse ("hit" in the hidden column 14).
  Grid& g = first_only.model.GridNamed("StringGrid10");
  // Fifteen columns make the hidden column 14 exist. Rows 0..2 let row 2 carry the signal while
  // row 1 has none.
  ResizeGrid(g, 3, 15);
  g[2][14] = "hit";
  // Row 2 carries "hit" and turns red. Row 1 has no signal and stays white and left-aligned.
  EXPECT_EQ(first_only.Text("StringGrid10", 2, 3, "name").background, colors::kRed);
  EXPECT_EQ(first_only.Text("StringGrid10", 1, 3, "name").background, colors::kWhite);
  EXPECT_EQ(first_only.Text("StringGrid10", 1, 3, "name").align, Align::Left);
}

TEST(StudyTableStyle, ScoreColoursAndAlignment) {
  Race race(8);
  // Scores map " 0" to grey, " 9" to white and "10" to pink. An empty score stays white.
  const std::vector<std::pair<std::string, Color>> scores = {
      {" 0", colors::kGrey}, {" 9", colors::kWhite}, {"10", colors::kPink}, {"", colors::kWhite}};
  for (const auto& [text, bg] : scores)
    EXPECT_EQ(race.Text("StringGrid9", 1, 2, text).background, bg) << "'" << text << "'";
  // Column 2 is left-aligned and column 5 is centred; the header is centred too.
  EXPECT_EQ(race.Text("StringGrid9", 1, 2, "10").align, Align::Left);
  EXPECT_EQ(race.Text("StringGrid9", 1, 5, " 1").align, Align::Center);
  EXPECT_EQ(race.Text("StringGrid9", 0, 2, Sjis("判定")).align, Align::Center);
}

TEST(BasicBetStyle, HitsAgainstThePayoffsByFieldSize) {
  struct Case {
    int horses;
    std::string cell;
    Color bg;
  };
  const std::vector<Case> cases = {
      // Five or more horses: quinella (red) wins over wide (pink).
      {5, " 3- 7", colors::kRed},
      {5, " 3-12", colors::kPink},
      {5, " 7-12", colors::kPink},
      {5, " 1- 2", kInfo},  // a bracket-quinella payoff counts only in small fields
      {5, "3-7", kInfo},
      // Four horses: only the bracket-quinella payoffs count.
      {4, " 1- 2", colors::kRed},
      {4, " 3- 7", kInfo},
      {4, " 3-12", kInfo},
      // Empty payoff entries match no label.
      {5, "  -  ", kInfo},
      {4, "  -  ", kInfo},
  };
  // Each case rebuilds the same payoffs: bracket quinella "12", quinella 3-7, and wide 3-7, 3-12
  // and 7-12.
  for (const Case& c : cases) {
    Race race(c.horses);
    // Payoff combinations are stored as unseparated two-digit numbers, while cells show " 3- 7".
    // The unpadded "3-7" therefore matches nothing.
    race.PutPayoff(hr::kWaku, 0, "12");
    race.PutPayoff(hr::kUmaren, 0, "0307");
    race.PutPayoff(hr::kWide, 0, "0307");
    race.PutPayoff(hr::kWide, 1, "0312");
    race.PutPayoff(hr::kWide, 2, "0712");
    // All three bet tables share the hit rule, so each case is checked in every one of them.
    for (std::string_view grid : {"StringGrid11", "StringGrid12", "StringGrid13"}) {
      CellStyle st = race.Text(grid, 1, 1, c.cell);
      EXPECT_EQ(st.background, c.bg) << grid << " " << c.horses << " '" << c.cell << "'";
    }
  }
  Race race(8);
  // Column 0 is lime, the odds column is white, and the header is silver, whatever the field size.
  EXPECT_EQ(race.Text("StringGrid11", 1, 0, "1").background, colors::kLime);
  EXPECT_EQ(race.Text("StringGrid11", 1, 2, "    3.3").background, colors::kWhite);
  EXPECT_EQ(race.Text("StringGrid11", 0, 1, Sjis("本命")).background, colors::kSilver);
}

TEST(TextTableStyle, DiagonalOnlyForExactlyOneFullWidthSpace) {
  Race race(8);
  // The full-width space in CP932 bytes. Only a cell holding exactly one of these gets the
  // diagonal.
  const std::string wide_space = Sjis("　");
  for (std::string_view grid : {"StringGrid7", "StringGrid8", "StringGrid11", "StringGrid13"}) {
    EXPECT_TRUE(race.Text(grid, 1, 1, wide_space).diagonal) << grid;
    // Empty, one ASCII space, two full-width spaces, or a full-width space followed by an ASCII
    // space: none of these gets crossed out.
    for (const std::string& other : {std::string(), std::string(" "), wide_space + wide_space,
                                     wide_space + " "})
      EXPECT_FALSE(race.Text(grid, 1, 1, other).diagonal) << grid << " '" << other << "'";
  }
  // Other tables never cross out.
  EXPECT_FALSE(race.Text("StringGrid10", 1, 3, wide_space).diagonal);
  EXPECT_FALSE(race.Text("StringGrid15", 1, 1, wide_space).diagonal);
}

TEST(CombinationTableStyle, ColumnColoursAndMarks) {
  Race race(8);
  EXPECT_EQ(race.Text("StringGrid7", 1, 0, "  1").background, colors::kLime);
  EXPECT_EQ(race.Text("StringGrid4", 1, 2, "   5.0").background, colors::kWhite);
  EXPECT_EQ(race.Text("StringGrid6", 1, 9, " 3").background, colors::kYellow);
  EXPECT_EQ(race.Text("StringGrid5", 1, 4, Sjis("○")).background, colors::kPink);
  EXPECT_EQ(race.Text("StringGrid5", 1, 6, " " + Sjis("×") + " ").background, colors::kSilver);
  // An empty cell in column 8 gets no background of its own, so the table's background shows.
  EXPECT_EQ(race.Text("StringGrid5", 1, 8, "").background, std::nullopt);  // table background
  EXPECT_EQ(race.Text("StringGrid7", 1, 4, "").text_color, colors::kBlack);
}

TEST(TrioResultStyle, RedOnlyForALabelOfTheTrioPayoffs) {
  // Fourteen horses make 14 a valid horse number in the trio label.
  Race race(14);
  // With entries 0 and 2 left blank, a blank cell or " 0- 0- 0" must still not count as a hit.
  race.PutPayoff(hr::kSRF, 1, "031114");  // entries 0 and 2 stay blank
  const std::vector<std::pair<std::string, std::optional<Color>>> cells = {
      {" 3-11-14", colors::kRed}, {" 3-11-15", kInfo}, {"3-11-14", kInfo},
      {"", kInfo},                {"        ", kInfo}, {" 0- 0- 0", kInfo},
  };
  for (const auto& [cell, bg] : cells)
    EXPECT_EQ(race.Text("StringGrid15", 2, 1, cell).background, bg) << "'" << cell << "'";

  // The odds column is right-aligned and drawn 2 pixels down, with no text colour of its own.
  CellStyle odds = race.Text("StringGrid15", 2, 2, "   150.3");
  EXPECT_EQ(odds.align, Align::Right);
  EXPECT_EQ(odds.text_top, 2);
  EXPECT_EQ(odds.text_color, std::nullopt);
  EXPECT_EQ(race.Text("StringGrid15", 2, 0, "  1").background, colors::kAqua);
}

// A two-horse race: horse 1 with first-snapshot figures, horse 2 bare.
Race SnapshotRace() {
  // Two horses. Horse 1 has bracket 5 and full snapshot-1 figures. Horse 2 has bracket 9, sex code
  // 9 and a blank weight, and nothing else.
  Race race(2);
  RaceSlot& r = race.slot();
  RaceAnalysis& a = race.analysis();
  // The figure arrays are indexed [snapshot][horse]; the card fields are indexed [horse].
  r.Wakuban[1] = "5";
  r.Umaban[1] = "01";
  r.HorseName[1] = "ABC";
  r.SexCode[1] = "1";
  // The expected ages, 4 here and 3 for horse 2, match the context year 2026 less 2022 and less
  // 2023.
  r.RegNo[1] = "2022100001";
  // The card expects "55.0kg" for a weight of "550".
  r.Weight[1] = "550";
  r.JockeyName[1] = "J";
  r.TrainerName[1] = "T";
  r.TanOz[1][1] = 2.4;
  a.TanTokuhyo[1][1] = 33.3;
  a.TanNinki[1][1] = 1;
  r.FukuOzLow[1][1] = 1.1;
  a.FukuNinki[1][1] = 2;
  r.FukuOzHigh[1][1] = 1.5;
  a.FukuHighNinki[1][1] = 4;
  a.UmarenTokuhyo[1][1] = 20.5;
  a.UmarenTokuhyoNinki[1][1] = 3;
  r.Wakuban[2] = "9";
  r.Umaban[2] = "02";
  r.SexCode[2] = "9";
  r.RegNo[2] = "2023100002";
  r.Weight[2] = "   ";
  // The third row is blank, so it is a spare row that is not drawn.
  race.SetHorseRows("StringGrid2", {" 1", " 2", "  "});
  race.SetHorseRows("StringGrid3", {" 1", " 2", "  "});
  return race;
}

TEST(SnapshotTable, ShowsTheChosenSnapshotAndBlanksAMissingOne) {
  Race race = SnapshotRace();
  struct Want {
    int col;
    std::string text;
    std::optional<Color> color;
  };
  // Odds and shares are drawn six wide with one decimal and ranks two wide. Rank colours follow
  // RankColor, for example 4 in black.
  const std::vector<Want> first = {
      {5, "   2.4", std::nullopt}, {6, "  33.3", std::nullopt}, {7, " 1", colors::kRed},
      {8, "   1.1", std::nullopt}, {9, " 2", colors::kBlue},     {10, "   1.5", std::nullopt},
      {11, " 4", colors::kBlack},  {12, "  20.5", std::nullopt}, {13, " 3", colors::kBlue},
  };
  for (const Want& w : first) {
    CellDrawing d = race.Drawn("StringGrid2", 1, w.col);
    ASSERT_EQ(d.line1.size(), 1u) << w.col;
    EXPECT_EQ(d.line1[0].text, w.text) << w.col;
    EXPECT_EQ(d.line1[0].color, w.color) << w.col;
    EXPECT_EQ(d.background, colors::kWhite) << w.col;
  }
  // "２回目" pressed without a second snapshot: every figure is a single blank without colour.
  race.model.buttons.de_snapshot = 2;
  for (int col = 5; col <= 13; ++col) {
    CellDrawing d = race.Drawn("StringGrid2", 1, col);
    EXPECT_EQ(Texts(d.line1), std::vector<std::string>{" "}) << col;
    EXPECT_EQ(d.line1[0].color, std::nullopt) << col;
  }
  // A spare row (blank column 1) is not drawn at all.
  EXPECT_FALSE(race.Drawn("StringGrid2", 3, 5).drawn);
  EXPECT_FALSE(race.Drawn("StringGrid3", 3, 0).drawn);
  // Drawn horse cells carry a bottom line.
  EXPECT_TRUE(race.Drawn("StringGrid2", 1, 5).bottom_line);
}

TEST(SnapshotTable, CardColumnsAndHeader) {
  Race race = SnapshotRace();
  CellDrawing bracket = race.Drawn("StringGrid2", 1, 0);
  EXPECT_EQ(bracket.background, colors::kYellow);
  EXPECT_EQ(bracket.line1[0].text, "5");
  EXPECT_EQ(bracket.line1[0].color, colors::kBlack);
  // Bracket 9 has no bracket colour, so the cell gets no background.
  CellDrawing no_bracket = race.Drawn("StringGrid2", 2, 0);  // bracket 9: no bracket colour
  EXPECT_EQ(no_bracket.background, std::nullopt);
  // The horse-number column of a bare horse keeps the info background and its two-wide number.
  EXPECT_EQ(race.Drawn("StringGrid2", 2, 1).background, kInfo);
  EXPECT_EQ(race.Drawn("StringGrid2", 2, 1).line1[0].text, " 2");

  CellDrawing name = race.Drawn("StringGrid2", 1, 2);
  EXPECT_EQ(Texts(name.line1), std::vector<std::string>{"ABC"});
  EXPECT_EQ(Texts(name.line2), (std::vector<std::string>{Sjis("牡4"), "55.0kg"}));
  // The weight segment starts at x 65 on the name cell's second line.
  EXPECT_EQ(name.line2[1].x, 65);
  // Unknown sex code: two blanks; blank weight: nothing drawn.
  EXPECT_EQ(Texts(race.Drawn("StringGrid2", 2, 2).line2), std::vector<std::string>{"  3"});

  // Header cells use the button face colour and split the title over two lines.
  CellDrawing header = race.Drawn("StringGrid2", 0, 8);
  EXPECT_EQ(header.background, Color::ButtonFace());
  EXPECT_EQ(Texts(header.line1), std::vector<std::string>{Sjis("複勝ｵｯｽﾞ")});
  EXPECT_EQ(Texts(header.line2), std::vector<std::string>{Sjis("(低)")});
  EXPECT_EQ(Texts(race.Drawn("StringGrid2", 0, 3).line1), std::vector<std::string>{Sjis("騎手")});
  EXPECT_EQ(Texts(race.Drawn("StringGrid3", 0, 21).line2), std::vector<std::string>{"20-2"});
}

TEST(SnapshotTable, ResultColumnBeforeAndAfterTheResult) {
  Race race = SnapshotRace();
  // The result column is column 14 of StringGrid2 and column 22 of StringGrid3. Both must draw
  // alike.
  for (auto [grid, col] : {std::pair{"StringGrid2", 14}, std::pair{"StringGrid3", 22}}) {
    CellDrawing before = race.Drawn(grid, 1, col);
    EXPECT_EQ(Texts(before.line1), (std::vector<std::string>{" ", " "})) << grid;
    EXPECT_EQ(Texts(before.line2), std::vector<std::string>{" "}) << grid;
    EXPECT_EQ(before.line1[0].color, std::nullopt) << grid;
  }
  race.slot().KekkaRank[1] = 1;
  race.slot().KekkaNinki[1] = 2;
  race.slot().KekkaTanOz[1] = 3.4;
  for (auto [grid, col] : {std::pair{"StringGrid2", 14}, std::pair{"StringGrid3", 22}}) {
    CellDrawing after = race.Drawn(grid, 1, col);
    // After the result: a red " 1着", a blue " 2人" and the win odds in black, six wide.
    EXPECT_EQ(Texts(after.line1), (std::vector<std::string>{Sjis(" 1着"), Sjis(" 2人")})) << grid;
    EXPECT_EQ(after.line1[0].color, colors::kRed) << grid;
    EXPECT_EQ(after.line1[1].color, colors::kBlue) << grid;
    EXPECT_EQ(Texts(after.line2), std::vector<std::string>{"   3.4"}) << grid;
    EXPECT_EQ(after.line2[0].color, colors::kBlack) << grid;
  }
}

TEST(PopularityTable, RanksOfBothSnapshotsWithTheChangeLine) {
  Race race = SnapshotRace();
  RaceAnalysis& a = race.analysis();
  a.TanNinki[1][1] = 5;
  // Horse 1 moves from popularity 5 to 2, 3 places better. The change line shows 5 - 2 = " 3".
  a.TanNinki[2][1] = 2;  // became more favoured by 3
  a.FukuNinki[1][1] = 1;
  // Place popularity moves from 1 to 4, so the change is 1 - 4 = "-3". Both changes are drawn in
  // dark red.
  a.FukuNinki[2][1] = 4;  // less favoured by 3
  a.FukuHighNinki[1][1] = 3;
  // A second-snapshot rank of 0 means no rank. Column 9 shows single blanks and draws no change.
  a.FukuHighNinki[2][1] = 0;  // no second snapshot
  a.Umaren20[2][1] = 12;

  struct Want {
    int col;
    std::vector<std::string> line1, line2;
    std::optional<Color> color1, color2;
  };
  // Columns 4 and 6 hold snapshot-1 ranks with no second line. Columns 5 and 7 hold snapshot-2
  // ranks with the change below.
  const std::vector<Want> wants = {
      {4, {" 5"}, {}, colors::kBlack, std::nullopt},
      {5, {" 2"}, {" 3"}, colors::kBlue, colors::kDarkRed},
      {6, {" 1"}, {}, colors::kRed, std::nullopt},
      {7, {" 4"}, {"-3"}, colors::kBlack, colors::kDarkRed},
      {9, {" "}, {" "}, std::nullopt, std::nullopt},
  };
  for (const Want& w : wants) {
    CellDrawing d = race.Drawn("StringGrid3", 1, w.col);
    EXPECT_EQ(d.background, colors::kLightYellow) << w.col;
    EXPECT_EQ(Texts(d.line1), w.line1) << w.col;
    EXPECT_EQ(Texts(d.line2), w.line2) << w.col;
    EXPECT_EQ(d.line1[0].color, w.color1) << w.col;
    if (!d.line2.empty()) {
      EXPECT_EQ(d.line2[0].color, w.color2) << w.col;
    }
  }
  // Top-20 frequencies: zero shows as " 0".
  EXPECT_EQ(Texts(race.Drawn("StringGrid3", 1, 12).line1), std::vector<std::string>{" 0"});
  EXPECT_EQ(Texts(race.Drawn("StringGrid3", 1, 13).line1), std::vector<std::string>{"12"});
  // The count 12 of Umaren20[2][1] appears in column 13 on light cyan.
  EXPECT_EQ(race.Drawn("StringGrid3", 1, 13).background, colors::kLightCyan);
}

}  // namespace
}  // namespace torvane
