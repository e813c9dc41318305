// The printed analysis page and the printed odds schedule as drawing lists: the places and texts
// the page fixes (title, number badge, table frames and bracket separators, bets box, top-20
// table, signal lines, frequency bars), the print command's refusals, and the schedule's paging.
#include "export/print_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "analysis/analysis_race_fixture.h"
#include "analysis/race_signals.h"
#include "export/schedule_print.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

using test::AnalysisRace;

// Shorthand for the CP932 bytes the page prints.
std::string C(const char* utf8) { return Utf8ToCp932Lossy(utf8); }

// Keeps the page's text operations in drawing order, dropping lines and boxes.
std::vector<PrintText> Texts(const PrintPage& page) {
  std::vector<PrintText> out;
  for (const PrintOp& op : page.ops)
    if (const auto* t = std::get_if<PrintText>(&op)) out.push_back(*t);
  return out;
}
template <typename Op>
std::vector<Op> All(const PrintPage& page) {
  std::vector<Op> out;
  for (const PrintOp& op : page.ops)
    if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
  return out;
}

// The text printed at (x, y), or "<none>".
std::string TextAt(const PrintPage& page, int x, int y) {
  for (const PrintText& t : Texts(page))
    if (t.x == x && t.y == y) return t.text;
  return "<none>";
}
// Returns the first text whose bytes equal the given text, or nullopt.
std::optional<PrintText> FindText(const PrintPage& page, std::string_view text) {
  for (const PrintText& t : Texts(page))
    if (t.text == text) return t;
  return std::nullopt;
}
// Compares geometry, pen width and pen style; the pen colour is not compared.
bool HasLine(const PrintPage& page, PrintLine want) {
  for (const PrintLine& l : All<PrintLine>(page))
    if (l.x0 == want.x0 && l.y0 == want.y0 && l.x1 == want.x1 && l.y1 == want.y1 &&
        l.pen == want.pen && l.pen_style == want.pen_style)
      return true;
  return false;
}
// The brush colour is compared only for a filled box; a clear box matches whatever colour it
// carries. The pen style and colour are not compared.
bool HasBox(const PrintPage& page, PrintBox want) {
  for (const PrintBox& b : All<PrintBox>(page))
    if (b.left == want.left && b.top == want.top && b.right == want.right &&
        b.bottom == want.bottom && b.pen == want.pen && b.brush == want.brush &&
        (b.brush == BrushStyle::Clear || b.brush_color == want.brush_color))
      return true;
  return false;
}
// Builds the black line that HasLine expects, solid unless another style is given.
PrintLine L(int x0, int y0, int x1, int y1, int pen, PenStyle style = PenStyle::Solid) {
  return {x0, y0, x1, y1, pen, style, colors::kBlack};
}
// Builds a box with a solid black pen; the brush colour defaults to white.
PrintBox B(int l, int t, int r, int b, int pen, BrushStyle brush, Color color = colors::kWhite) {
  return {l, t, r, b, pen, PenStyle::Solid, colors::kBlack, brush, color};
}

// A race of n horses at 中山 with its analysis table in horse-number order (the brackets of n
// runners) and the other views empty; tests fill what their rule reads.
struct PrintRace : AnalysisRace {
  PrintRace(int horses, int snapshots, int race_number = 11) : AnalysisRace(horses, snapshots) {
    // With race 11 the key is "2026060606030211": date 20260606, venue 06, then 03 and 02, which
    // the heading prints as 中山 3回 2日.
    r.RaceKey = Format("2026060606030%d%02d", 2, race_number);
    r.PostTime = "1525";
    r.GradeCode = "A";
    r.WeightRuleCode = "2";
    r.ConditionCode = "999";
    r.TrackCode = "23";
    r.Distance = "1800";
    std::string ra(kWidthRA, ' ');
    // FitWidth pads the ten CP932 bytes of テスト記念 to twenty, which is why the expected heading has
    // ten blanks after the name.
    const std::string short_name = FitWidth(C("テスト記念"), 20);
    // Offset 573 counts from one, hence the minus one.
    ra.replace(573 - 1, short_name.size(), short_name);
    day->RawRA[0].Assign(ra);
    Grid& table = model.GridNamed("StringGrid10");
    // Row 0 is the header; horses take rows 1..n so a row index equals its horse number.
    ResizeGrid(table, static_cast<size_t>(horses) + 1, table_col::kCount);
    for (int h = 1; h <= horses; ++h) {
      auto& row = table[static_cast<size_t>(h)];
      row[table_col::kBracket] = std::to_string(BracketOf(horses, h));
      row[table_col::kNumber] = Format("%2d", h);
      row[table_col::kName] = Format("HORSE%02d  ", h);
      // Each middle cell holds its column index, e.g. "c4", so a test can tell which column was
      // printed where.
      for (size_t col = table_col::kJockey; col < table_col::kHit; ++col)
        row[col] = Format("c%zu", col);
      // A recognisable hit cell lets the tests show that column is never printed.
      row[table_col::kHit] = "HIT";
    }
  }
  // The page is composed for slot 0 of the fixture's day; 2026 is passed as the context's last
  // argument.
  PrintPage Page() const { return ComposeAnalysisPage(model, RaceContext{*day, 0, nullptr, 2026}); }
};

TEST(PrintPageTest, TitleHeadingAndNumberBadge) {
  PrintRace race(8, 2);
  race.model.Label("StaticText8") = C("注目レース１");
  const PrintPage page = race.Page();

  const std::optional<PrintText> title = FindText(page, C("Torvane分析データ"));
  ASSERT_NE(title, std::nullopt);
  // The title is the only 14-point text checked here, bold and underlined.
  EXPECT_EQ(std::make_tuple(title->x, title->y, title->points, title->bold, title->underline),
            std::make_tuple(200, 130, 14.0, true, true));
  for (auto [x, y, text] : {std::tuple{1500, 180, "上位馬占有ｼｸﾞﾅﾙ"}, {200, 1100, "買い目"},
                            {670, 1100, "馬連20"}}) {
    const std::optional<PrintText> t = FindText(page, C(text));
    ASSERT_NE(t, std::nullopt) << text;
    EXPECT_EQ(std::make_tuple(t->x, t->y, t->points, t->bold, t->underline),
              std::make_tuple(x, y, 10.0, true, true))
        << text;
  }
  EXPECT_EQ(TextAt(page, 450, 230), C("注目レース１"));
  // The second heading line combines the key's date, venue, meeting and day with the horse count
  // and post time.
  EXPECT_EQ(TextAt(page, 450, 270), C("2026年 6月 6日中山 3回 2日　 8頭　15時25分発走"));
  // Grade, short name, weight rule, condition, course and distance with no unit.
  EXPECT_EQ(Cp932ToUtf8Lossy(TextAt(page, 450, 310)),
            "G1    テスト記念" + std::string(10, ' ') + " 別定　 ｵｰﾌﾟﾝ　　  ﾀﾞ左1800");
  const std::optional<PrintText> heading = FindText(page, C("ﾚｰｽ"));
  ASSERT_NE(heading, std::nullopt);
  EXPECT_FALSE(heading->underline);
  EXPECT_TRUE(heading->bold);
  const std::optional<PrintText> venue = FindText(page, C("中山"));
  ASSERT_NE(venue, std::nullopt);
  EXPECT_EQ(std::make_tuple(venue->x, venue->y, venue->points), std::make_tuple(200, 195, 20.0));

  // The race-number badge is a black-filled square on which the number is drawn.
  EXPECT_TRUE(HasBox(page, B(200, 270, 280, 350, 10, BrushStyle::Solid, colors::kBlack)));
  // Two digits start at 205, one digit is centred at 220; white 20 pt, black again afterwards.
  struct Case {
    int race_number, x;
    std::string text;
  } cases[] = {{11, 205, "11"}, {7, 220, "7"}, {10, 205, "10"}, {9, 220, "9"}};
  // Each number is composed in its own race so the badge position follows its digit count.
  for (const Case& c : cases) {
    const PrintPage p = PrintRace(8, 2, c.race_number).Page();
    const std::optional<PrintText> badge = FindText(p, c.text);
    ASSERT_NE(badge, std::nullopt) << c.race_number;
    EXPECT_EQ(std::make_tuple(badge->x, badge->y, badge->points), std::make_tuple(c.x, 275, 20.0));
    EXPECT_EQ(badge->color, colors::kWhite);
  }
  // A later text is black again, so the white badge colour does not leak into following texts.
  EXPECT_EQ(FindText(page, C("ﾃﾞｰﾀ取得回数:2"))->color, colors::kBlack);
}

TEST(PrintPageTest, AnalysisTableFrameRowsAndBracketSeparators) {
  PrintRace race(10, 2);  // brackets 1-6 alone, 7 and 8 with two horses each
  race.model.Label("StaticText14") = C(" 45.0％");
  race.model.Label("StaticText16") = C("10頭中 4頭");
  const PrintPage page = race.Page();

  // The silver header band is one 35-unit row high; the clear frame adds ten 35-unit horse rows,
  // 415 + 350 = 765.
  EXPECT_TRUE(HasBox(page, B(200, 380, 1820, 415, 10, BrushStyle::Solid, colors::kSilver)));
  EXPECT_TRUE(HasBox(page, B(200, 380, 1820, 415 + 350, 20, BrushStyle::Clear)));
  EXPECT_TRUE(HasLine(page, L(200, 415, 1820, 415, 20)));
  // Column separators are thin pen-5 lines through header and all rows.
  for (int x : {250, 300, 370, 670, 870, 940, 1060, 1180, 1300, 1420, 1520, 1620, 1720})
    EXPECT_TRUE(HasLine(page, L(x, 380, x, 765, 5))) << x;

  // Row 7 opens bracket 7 (thick line across, number printed); row 8 shares it (thin line that
  // leaves the bracket column open, no number).
  const int y7 = 382 + 35 * 7, y8 = 382 + 35 * 8;
  // With y7 = 627 the bracket line sits two units above the row's text baseline.
  EXPECT_TRUE(HasLine(page, L(200, y7 - 2, 1820, y7 - 2, 12)));
  EXPECT_EQ(TextAt(page, 215, y7), "7");
  // A horse sharing its bracket gets a pen-1 line that starts at x = 250, leaving the bracket cell
  // undivided.
  EXPECT_TRUE(HasLine(page, L(250, y8 - 2, 1820, y8 - 2, 1)));
  EXPECT_FALSE(HasLine(page, L(200, y8 - 2, 1820, y8 - 2, 12)));
  EXPECT_EQ(TextAt(page, 215, y8), "<none>");
  // Horse 9 opens bracket 8 and so prints its bracket number.
  EXPECT_EQ(TextAt(page, 215, 382 + 35 * 9), "8");

  // Cells of columns 1..13 at their x; the hit column is not printed.
  EXPECT_EQ(TextAt(page, 255, y8), " 8");
  EXPECT_EQ(TextAt(page, 375, y8), "HORSE08  ");
  EXPECT_EQ(TextAt(page, 675, y8), "c4");
  EXPECT_EQ(TextAt(page, 1448, y8), "c10");
  EXPECT_EQ(TextAt(page, 1748, y8), "c13");
  EXPECT_EQ(FindText(page, "HIT"), std::nullopt);
  // Column headers are 9-point and not bold, unlike the section headings.
  const std::optional<PrintText> header = FindText(page, C("単勝ｵｯｽﾞ"));
  ASSERT_NE(header, std::nullopt);
  EXPECT_EQ(std::make_tuple(header->x, header->y, header->points, header->bold),
            std::make_tuple(942, 382, 9.0, false));

  EXPECT_EQ(TextAt(page, 1500, 285), C("得票70%:"));
  EXPECT_EQ(TextAt(page, 1680, 215), C(" 45.0％"));
  EXPECT_EQ(TextAt(page, 1630, 285), C("10頭中 4頭"));
  // Nothing is printed for StaticText16 in the fixture, so its position holds no text.
  EXPECT_EQ(TextAt(page, 1680, 250), "<none>");  // an empty label prints nothing
  EXPECT_EQ(TextAt(page, 1500, 340), C("ﾃﾞｰﾀ取得回数:2"));
}

TEST(PrintPageTest, BetsNumberOnThroughTheGroupsAndTheLongShotGroupStopsAfter17) {
  PrintRace race(12, 2);
  // Each grid gets a placeholder row 1 and data rows from row 2: column 1 the combination, column
  // 2 odds like " 1.5".
  auto fill = [&](const char* grid, int rows, const char* prefix) {
    Grid& g = race.model.GridNamed(grid);
    ResizeGrid(g, static_cast<size_t>(rows) + 2, 3);
    g[1][1] = C("　　");  // a placeholder row: skipped
    for (int i = 1; i <= rows; ++i) {
      g[static_cast<size_t>(i) + 1][1] = Format("%s%2d", prefix, i);
      g[static_cast<size_t>(i) + 1][2] = Format("%5.1f", i + 0.5);
    }
  };
  // Ten 本命, five 中穴 and five 穴 rows number on as 1-10, 11-15 and 16-20 in one table.
  fill("StringGrid11", 10, "H");
  fill("StringGrid13", 5, "C");
  fill("StringGrid12", 5, "A");
  const PrintPage page = race.Page();

  // The frame spans 1150 to 1780, a header and seventeen 35-unit rows.
  EXPECT_TRUE(HasBox(page, B(200, 1150, 620, 1780, 20, BrushStyle::Clear)));
  EXPECT_TRUE(HasLine(page, L(360, 1150, 360, 1780, 5)));
  EXPECT_TRUE(HasLine(page, L(200, 1150 + 35 * 17, 620, 1150 + 35 * 17, 5)));
  // The row number is printed at x = 210, inside the first column bounded by the separator at 360.
  EXPECT_EQ(TextAt(page, 210, 1152 + 35 * 17), "17");
  EXPECT_EQ(TextAt(page, 278, 1153), C("種別"));

  // Reads the kind, combination and odds of table row j at its baseline; the header sits at row 0.
  auto row = [&](int j) {
    const int y = 1153 + 35 * j;
    return TextAt(page, 278, y) + "|" + TextAt(page, 380, y) + "|" + TextAt(page, 505, y);
  };
  EXPECT_EQ(row(1), C("本命") + "|H 1|  1.5");
  EXPECT_EQ(row(10), C("本命") + "|H10| 10.5");
  EXPECT_EQ(row(11), C("中穴") + "|C 1|  1.5");
  EXPECT_EQ(row(16), C(" 穴 ") + "|A 1|  1.5");
  EXPECT_EQ(row(18), C(" 穴 ") + "|A 3|  3.5");  // the row that passes 17 is still printed
  // Printing stops after the row that passes 17: A 3 at row 18 is printed, A 4 is not.
  EXPECT_EQ(row(19), "<none>|<none>|<none>");
}

TEST(PrintPageTest, QuinellaTop20PrintsEightColumnsOfTwentyRows) {
  PrintRace race(12, 2);
  Grid& g = race.model.GridNamed("StringGrid7");
  // Thirty rows are filled so the cut at twenty shows; each cell names its row and column.
  ResizeGrid(g, 31, 11);
  for (size_t r = 1; r <= 30; ++r)
    for (size_t col = 0; col <= 10; ++col) g[r][col] = Format("r%zuc%zu", r, col);
  const PrintPage page = race.Page();

  // The frame is a header plus twenty rows, 1150 + 35 × 21 = 1885, with a silver row-number
  // column.
  EXPECT_TRUE(HasBox(page, B(670, 1150, 1650, 1885, 20, BrushStyle::Clear)));
  EXPECT_TRUE(HasBox(page, B(670, 1185, 730, 1885, 10, BrushStyle::Solid, colors::kSilver)));
  EXPECT_TRUE(HasLine(page, L(1580, 1150, 1580, 1885, 5)));
  EXPECT_TRUE(HasLine(page, L(670, 1150 + 35 * 20, 1650, 1150 + 35 * 20, 5)));
  const int y = 1153 + 35 * 20;
  EXPECT_EQ(TextAt(page, 675, y), "20");
  const std::pair<int, const char*> cells[] = {{750, "r20c1"},  {860, "r20c2"},  {1030, "r20c3"},
                                               {1172, "r20c4"}, {1245, "r20c5"}, {1387, "r20c6"},
                                               {1455, "r20c9"}, {1597, "r20c10"}};
  for (const auto& [x, text] : cells) EXPECT_EQ(TextAt(page, x, y), text) << x;
  // Grid columns 7 and 8 are left out, and row 21 is never printed.
  EXPECT_EQ(FindText(page, "r20c7"), std::nullopt);
  EXPECT_EQ(FindText(page, "r20c8"), std::nullopt);
  EXPECT_EQ(FindText(page, "r21c1"), std::nullopt);
  EXPECT_EQ(TextAt(page, 1442, 1153), C("連勝人気"));
}

TEST(PrintPageTest, SignalLines) {
  PrintRace race(10, 2);
  race.model.Label("jikuLabel") = C("軸馬 3番");
  race.model.Label("Label1656") = C(" 5 7");
  const PrintPage quiet = race.Page();
  // Each signal line prefixes its label with a fixed caption; the ※ line has no label in the
  // fixture, so it shows only its caption.
  EXPECT_EQ(TextAt(quiet, 200, 1960), C("軸馬：軸馬 3番"));
  EXPECT_EQ(TextAt(quiet, 200, 2000), C("　★： 5 7"));
  EXPECT_EQ(TextAt(quiet, 200, 2040), C("　※："));
  // Without StaticText12 and StaticText13 both signal lines read ナシ.
  EXPECT_EQ(TextAt(quiet, 200, 2080), C("MRシグナル：ナシ"));
  EXPECT_EQ(TextAt(quiet, 200, 2120), C("穴シグナル：ナシ"));

  race.model.Label("StaticText12") = C(" 3- 8");
  race.model.Label("StaticText13") = C("穴馬シグナル発生中です");
  // The long-shot grid gives each of the ten horses its number so an axis mark can be tied to a
  // horse.
  Grid& shots = race.model.GridNamed("StringGrid14");
  ResizeGrid(shots, 11, longshot_col::kCount);
  for (size_t h = 1; h <= 10; ++h) shots[h][longshot_col::kNumber] = Format("%2zu", h);
  // Row 6 of the analysis table supplies the popularity figures of the axis text.
  race.model.GridNamed("StringGrid10")[6][table_col::kTanNinki] = " 9";
  race.model.GridNamed("StringGrid10")[6][table_col::kUmarenTokuhyoNinki] = " 7";

  struct Case {
    std::vector<size_t> marked;
    std::string line;
  } cases[] = {
      {{}, C("穴シグナル：穴馬シグナル")},
      {{6}, C("穴シグナル：穴馬シグナル  軸馬： 6番 HORSE06(単勝: 9番人気/馬連: 7人気)")},
      {{2, 6}, C("穴シグナル：穴馬シグナル")},
  };
  for (const Case& c : cases) {
    // Marks are cleared before each case so the cases do not add up.
    for (size_t h = 1; h <= 10; ++h) shots[h][longshot_col::kAxisMark].clear();
    for (size_t h : c.marked) shots[h][longshot_col::kAxisMark] = C(" ◎");
    const PrintPage page = race.Page();
    // The MR line is the same in every case; only the long-shot line depends on the marks.
    EXPECT_EQ(TextAt(page, 200, 2080), C("MRシグナル：ＭＲ買い目→ 3- 8"));
    // The axis text is appended only when exactly one horse carries the mark; none or two give the
    // signal text alone.
    EXPECT_EQ(Cp932ToUtf8Lossy(TextAt(page, 200, 2120)), Cp932ToUtf8Lossy(c.line)) << c.marked.size();
  }
}

TEST(PrintPageTest, FrequencyGraphDrawsThreeBarsPerPosition) {
  PrintRace race(16, 2);
  // Position 1 holds horse 5 in the second snapshot; its count went from 2 to 6.
  race.a.TanNinkiJun[2][1] = 5;
  race.a.Umaren20[1][5] = 2;
  race.a.Umaren20[2][5] = 6;
  const PrintPage page = race.Page();

  EXPECT_EQ(TextAt(page, 750, 2160), C("馬連20頻度グラフ(単勝人気順)"));
  // The zero line sits at y = 2600, with a dotted guide at 2300.
  EXPECT_TRUE(HasLine(page, L(400, 2600, 1600, 2600, 1, PenStyle::Solid)));  // the zero line
  EXPECT_TRUE(HasLine(page, L(400, 2300, 1600, 2300, 1, PenStyle::Dotted)));
  EXPECT_EQ(TextAt(page, 330, 2190), "12");
  EXPECT_EQ(TextAt(page, 330, 2690), "-3");
  // Sixteen positions of 75 units cover 400 to 1600, so the tick after the sixteenth exists and no
  // seventeenth does.
  EXPECT_TRUE(HasLine(page, L(400 + 16 * 75, 2700, 400 + 16 * 75, 2720, 5)));
  EXPECT_FALSE(HasLine(page, L(400 + 17 * 75, 2700, 400 + 17 * 75, 2720, 5)));
  // The cross-hatched legend swatch stands for the change bars.
  EXPECT_TRUE(HasBox(page, B(1625, 2285, 1670, 2320, 5, BrushStyle::Cross, colors::kBlack)));

  // b = 75, q = 18, e = 9: white x0+9..x0+25, silver x0+27..x0+43, hatched x0+45..x0+61.
  const int x0 = 400;
  // Heights are 33 units per count: 2 gives 66 for the white bar, 6 gives 198 for the silver bar,
  // and the change 6 - 2 = 4 gives 132 for the hatched bar.
  EXPECT_TRUE(HasBox(page, B(x0 + 9, 2600 - 66, x0 + 25, 2600, 3, BrushStyle::Solid, colors::kWhite)));
  EXPECT_TRUE(HasBox(page, B(x0 + 27, 2600 - 198, x0 + 43, 2600, 3, BrushStyle::Solid, colors::kSilver)));
  EXPECT_TRUE(HasBox(page, B(x0 + 45, 2600 - 132, x0 + 61, 2600, 3, BrushStyle::Cross, colors::kBlack)));
  // The horse number is printed under the position at the silver bar's left edge.
  EXPECT_EQ(TextAt(page, x0 + 27, 2705), "5");
  // Each of the 16 positions has its three bars and its horse number.
  int bars = 0;
  // Only the bars use pen 3, so counting pen-3 boxes counts bars.
  for (const PrintBox& b : All<PrintBox>(page)) bars += b.pen == 3 ? 1 : 0;
  EXPECT_EQ(bars, 3 * 16);
}

TEST(PrintPageTest, FirstSnapshotOnlyDrawsWhiteBarsAndAFallingChangeHangsBelowZero) {
  PrintRace first(8, 1);
  // With one snapshot only the white bars are drawn, one per position.
  const PrintPage page = first.Page();
  EXPECT_EQ(TextAt(page, 1500, 340), C("ﾃﾞｰﾀ取得回数:1"));
  for (const PrintBox& b : All<PrintBox>(page)) {
    if (b.pen == 3) {
      EXPECT_EQ(b.brush_color, colors::kWhite);
    }
  }
  EXPECT_EQ(std::count_if(page.ops.begin(), page.ops.end(),
                          [](const PrintOp& op) {
                            const auto* b = std::get_if<PrintBox>(&op);
                            return b != nullptr && b->pen == 3;
                          }),
            8);

  PrintRace fell(8, 2);
  fell.a.Umaren20[1][1] = 5;
  fell.a.Umaren20[2][1] = 2;
  // Eight positions make b = 1200 / 8 = 150; a fall from 5 to 2 is -3, so the hatched bar reaches
  // 2600 + 3 × 33 = 2699 below the zero line.
  const PrintPage p = fell.Page();  // b = 150, q = 37, e = 18
  EXPECT_TRUE(HasBox(p, B(400 + 74 + 18, 2600 + 99, 400 + 150 - 18 - 5, 2600, 3, BrushStyle::Cross,
                          colors::kBlack)));
}

TEST(PrintPageTest, PositionWithoutARankedHorseStaysEmpty) {
  PrintRace race(8, 2);
  // With no horse ranked at position 8 in either snapshot, that position draws no bars at all,
  // leaving 7 × 3.
  for (int s = 1; s <= 2; ++s) race.Withdrawn(s, 8);  // position 8 ranks no horse
  int bars = 0;
  for (const PrintBox& b : All<PrintBox>(race.Page())) bars += b.pen == 3 ? 1 : 0;
  EXPECT_EQ(bars, 3 * 7);
}

TEST(PrintPageTest, RefusalsInTheCommandsOrder) {
  PrintRace with_odds(8, 2), without(8, 0);
  const RaceContext ok{*with_odds.day, 0, nullptr, 2026};
  const RaceContext none{*without.day, 0, nullptr, 2026};
  // The checks run in a fixed order: an unloaded day is reported even when a race with odds is
  // given.
  EXPECT_EQ(AnalysisPageRefusal(false, &ok), CP932("開催日ﾃﾞｰﾀを読み込んでください。"));
  EXPECT_EQ(AnalysisPageRefusal(true, nullptr), CP932("レースデータを読み込んでください。"));
  // A race whose fixture has zero snapshots counts as having no odds.
  EXPECT_EQ(AnalysisPageRefusal(true, &none), CP932("オッズが未取得です。"));
  // An empty refusal means the page may be printed.
  EXPECT_EQ(AnalysisPageRefusal(true, &ok), "");
}

TEST(SchedulePrintTest, TitleDayAndCentredCellsOnEveryPage) {
  std::vector<OddsScheduleRow> rows;
  for (int i = 1; i <= 5; ++i)
    rows.push_back({C("中山 3回 2日") + Format("%2dR", i), "10:05", "09:40", "09:41", "", ""});
  ScheduleLayout layout;
  layout.page_height = layout.top + layout.bottom_margin + 3 * layout.row_height;  // 2 rows a page
  // Five rows at two a page give three pages of two, two and one rows.
  const auto pages = ComposeSchedulePages(C("2026年06月06日"), rows, layout);
  ASSERT_EQ(pages.size(), 3u);
  for (const PrintPage& page : pages) {
    EXPECT_EQ(TextAt(page, 100, 40), SchedulePrintTitle());
    EXPECT_EQ(TextAt(page, 100, 80), C("2026年06月06日"));
    // The header row opens the page, in the button-face colour.
    EXPECT_TRUE(HasBox(page, B(100, 120, 365, 184, 10, BrushStyle::Solid, Color::ButtonFace())));
  }
  // Row 3 is the first row of page 2; its cells are centred in their columns.
  const PrintPage& second = pages[1];
  // Row text sits five units below the top of its row, the first row after the header on each
  // page.
  const int y = 120 + 64 + 5;
  const std::string race = C("中山 3回 2日 3R");
  // A cell is centred as column left plus half the spare width at 9 points; the first column is
  // 265 wide, the others 185.
  EXPECT_EQ(TextAt(second, 100 + (265 - PrintTextWidth(race, 9)) / 2, y), race);
  EXPECT_EQ(TextAt(second, 365 + (185 - PrintTextWidth("10:05", 9)) / 2, y), "10:05");
  // Each column has its own fill colour, repeated on every row.
  EXPECT_TRUE(HasBox(second, B(100, 184, 365, 248, 10, BrushStyle::Solid, Color::InfoBackground())));
  EXPECT_TRUE(HasBox(second, B(550, 184, 735, 248, 10, BrushStyle::Solid, Color::FromRgb(193, 255, 255))));
  EXPECT_TRUE(HasBox(second, B(735, 184, 920, 248, 10, BrushStyle::Solid, Color::FromRgb(252, 205, 238))));
  // The last page holds title and day, six header cells and only the four non-empty cells of row
  // 5.
  EXPECT_EQ(Texts(pages[2]).size(), 2u + 6u + 4u);  // title, day, header, one row (two cells empty)

  // No races: one page with the header alone.
  EXPECT_EQ(ComposeSchedulePages("", {}).size(), 1u);
}

}  // namespace
}  // namespace torvane
