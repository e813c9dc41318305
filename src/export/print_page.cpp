// Composition of the printed analysis page, in drawing order.
#include "export/print_page.h"

#include <string>

#include "analysis/race_header.h"
#include "analysis/race_signals.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"

namespace torvane {

namespace {

constexpr size_t kTableColumns = 13;  // analysis table columns 1..13 are printed
// Index 0 is the x of the bracket column and indexes 1..13 are the x of columns 1..13, fourteen
// entries in all.
constexpr int kTableColumnX[kTableColumns + 1] = {215,  255,  315,  375,  675,  875,  955,
                                                  1075, 1190, 1310, 1448, 1548, 1648, 1748};
// The bet box has 17 numbered rows of 35 tenths below its header, from 1185 down to 1780; the
// top-20 box has 20 rows, down to 1885.
constexpr int kBetRows = 17;
constexpr int kTopRows = 20;

// Copies a view into a std::string so that the heading pieces can be joined with +.
std::string Text(std::string_view a) { return std::string(a); }

// Rows of a grid below its header (0 when the grid is missing or has only the header).
size_t BodyRows(const RaceModel& model, std::string_view grid) {
  const Grid* g = model.FindGrid(grid);
  // A missing grid, or one with only its header, gives 0, so loops over 1..BodyRows run no times.
  return g == nullptr || g->empty() ? 0 : g->size() - 1;
}

// Race heading, second line: date, venue, meeting, horses and post time.
std::string DateLine(const RaceSlot& r) {
  // PostTime bytes 1-2 are printed as the hour and bytes 3-4 as the minutes.
  std::string_view post = r.PostTime.view();
  return RaceHeading(r) + Text(CP932("　")) + PadInt(r.HorseCount.view()) + Text(CP932("頭　")) +
         Text(FieldAt(post, 1, 2)) + Text(CP932("時")) + Text(FieldAt(post, 3, 2)) +
         Text(CP932("分発走"));
}

// Race heading, third line: grade, short name, weight rule, condition, course and distance.
std::string RaceLine(const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  const std::string_view ra = ctx.day.RawRA[ctx.slot].view();
  return Text(GradeText(r.GradeCode.view())) + " " +
         Text(FieldAt(ra, torvane::ra::kShortName10, torvane::ra::kShortName10Len)) + " " +
         Text(WeightRuleText(r.WeightRuleCode.view())) + " " + ConditionText(r.ConditionCode.view()) +
         " " + Text(TrackTypeHeaderText(r.TrackCode.view())) + PadInt(r.Distance.view());
}

void TitlesAndHeading(PageCanvas& c, const RaceModel& model, const RaceContext& ctx) {
  // Each text uses the font state set before it. The titles are bold and underlined, and
  // SetUnderline(false) leaves the heading lines bold without underline. The venue name comes last
  // and is the only text here at 20 points, and that size carries into NumberBadge, which sets no
  // font.
  c.SetFont(14, true, true);
  c.Text(200, 130, CP932("Torvane分析データ"));
  c.SetFont(10, true, true);
  c.Text(1500, 180, CP932("上位馬占有ｼｸﾞﾅﾙ"));
  c.Text(200, 1100, CP932("買い目"));
  c.Text(670, 1100, CP932("馬連20"));
  c.SetUnderline(false);

  const RaceSlot& r = ctx.race();
  c.Text(450, 230, model.LabelText("StaticText8"));
  c.Text(450, 270, DateLine(r));
  c.Text(450, 310, RaceLine(ctx));
  c.Text(310, 320, CP932("ﾚｰｽ"));
  c.SetFontSize(20);
  c.Text(200, 195, TrackName2(FieldAt(r.RaceKey.view(), 9, 2)));
}

void NumberBadge(PageCanvas& c, const RaceContext& ctx) {
  // The number is drawn in white on the filled black box, and the colour goes back to black so
  // that later texts are not white; a two-digit number starts at 205 rather than 220 to fit the
  // 80-wide box.
  const long long race_number = ReadInt(FieldAt(ctx.race().RaceKey.view(), 15, 2));
  c.SetPen(10);
  c.SetBrush(BrushStyle::Solid, colors::kBlack);
  c.Box(200, 270, 280, 350);
  c.SetTextColor(colors::kWhite);
  c.Text(race_number > 9 ? 205 : 220, 275, std::to_string(race_number));
  c.SetTextColor(colors::kBlack);
}

// Silver fills are drawn first; the frames drawn later with a clear brush outline them, so the
// outlines stay on top.
void SilverHeaders(PageCanvas& c) {
  c.SetBrush(BrushStyle::Solid, colors::kSilver);
  c.SetPen(10);
  c.Box(200, 380, 1820, 415);
  c.Box(200, 1150, 620, 1185);
  c.Box(200, 1185, 260, 1780);
  c.Box(670, 1150, 1650, 1185);
  c.Box(670, 1185, 730, 1885);
  c.Line(670, 1185, 1650, 1185);
  c.Line(730, 1150, 730, 1885);
}

void AnalysisTableFrame(PageCanvas& c, int n) {
  // The table is n body rows of 35 tenths under a 35-tenth header that starts at 380: 16 horses,
  // for example, give a bottom of 415 + 560 = 975.
  const int bottom = 415 + 35 * n;
  c.SetBrush(BrushStyle::Clear);
  c.SetPen(20);
  c.Box(200, 380, 1820, bottom);
  c.Line(200, 415, 1820, 415);
  c.SetPen(5);
  for (int x : {250, 300, 370, 670, 870, 940, 1060, 1180, 1300, 1420, 1520, 1620, 1720})
    c.Line(x, 380, x, bottom);
}

// s is the snapshot PrintedSnapshot chose, printed as the data-fetch count.
void SignalBlock(PageCanvas& c, const RaceModel& model, int s) {
  c.SetFont(9);
  c.Text(1500, 215, CP932("２頭:"));
  c.Text(1500, 250, CP932("３頭:"));
  c.Text(1500, 285, CP932("得票70%:"));
  c.Text(1680, 215, model.LabelText("StaticText14"));
  c.Text(1680, 250, model.LabelText("StaticText15"));
  c.Text(1630, 285, model.LabelText("StaticText16"));
  c.Text(1500, 340, Text(CP932("ﾃﾞｰﾀ取得回数:")) + std::to_string(s));
}

// The rows in the table's current order; a new bracket number opens with a thick line across,
// a horse of the same bracket with a thin one that leaves the bracket column open.
void AnalysisTableRows(PageCanvas& c, const RaceModel& model, int n) {
  constexpr std::string_view kTable = "StringGrid10";
  // k counts the brackets opened so far. A row whose bracket reads as k belongs to the current
  // bracket, so it gets no bracket number and a thin line from x 250, past the bracket column. Any
  // other value opens a bracket, prints its number, draws a thick line across and raises k by one.
  long long k = 0;
  for (int r = 1; r <= n; ++r) {
    // Row r's text sits at 382 + 35r, with its line two tenths above: row 1 is at 417, with the
    // line at 415, the header's bottom.
    const int y = 382 + 35 * r;
    const size_t row = static_cast<size_t>(r);
    const std::string_view bracket = model.Cell(kTable, row, table_col::kBracket);
    if (ReadInt(bracket) == k) {
      c.SetPen(1);
      c.Line(250, y - 2, 1820, y - 2);
    } else {
      c.Text(kTableColumnX[0], y, bracket);
      c.SetPen(12);
      c.Line(200, y - 2, 1820, y - 2);
      ++k;
    }
    for (size_t col = 1; col <= kTableColumns; ++col)
      c.Text(kTableColumnX[col], y, model.Cell(kTable, row, col));
  }
  const std::pair<int, const char*> header[] = {
      {205, "枠"},     {255, "馬"},        {305, "注意"},      {375, "馬名"},   {675, "騎手"},
      {875, "斤量"},   {942, "単勝ｵｯｽﾞ"}, {1062, "複勝ｵｯｽﾞ"}, {1182, "単得率"}, {1302, "連得率"},
      {1422, "馬連20"}, {1522, "単人気"},   {1622, "複人気"},   {1722, "連人気"}};
  // The header texts are UTF-8 literals converted to CP932 and drawn over the header band after
  // the rows.
  for (const auto& [x, text] : header) c.Text(x, 382, Utf8ToCp932Lossy(text));
}

void BetsFrame(PageCanvas& c) {
  c.SetBrush(BrushStyle::Clear);
  c.SetPen(20);
  c.Box(200, 1150, 620, 1780);
  c.Line(200, 1185, 620, 1185);
  c.Line(260, 1150, 260, 1780);
  c.SetPen(5);
  c.Line(360, 1150, 360, 1780);
  c.Line(480, 1150, 480, 1780);
  for (int i = 1; i <= kBetRows; ++i) {
    c.Line(200, 1150 + 35 * i, 620, 1150 + 35 * i);
    c.Text(210, 1152 + 35 * i, Format("%2d", i));
  }
  c.Text(205, 1153, CP932("No."));
  c.Text(278, 1153, CP932("種別"));
  c.Text(380, 1153, CP932("買い目"));
  c.Text(505, 1153, CP932("オッズ"));
}

// The basic bets, numbered on through the three groups; the 穴 group stops once the running
// number has passed the box's 17 rows (the row that passes it is still printed).
void Bets(PageCanvas& c, const RaceModel& model) {
  struct Group {
    std::string_view grid, name;
    bool stops;
  };
  // The 穴 name is padded with blanks to the four bytes of 本命 and 中穴.
  const Group groups[] = {{"StringGrid11", CP932("本命"), false},
                          {"StringGrid13", CP932("中穴"), false},
                          {"StringGrid12", CP932(" 穴 "), true}};
  int j = 0;
  for (const Group& g : groups) {
    for (size_t row = 1; row <= BodyRows(model, g.grid); ++row) {
      const std::string_view bet = model.Cell(g.grid, row, 1);
      // A bet cell holding only ASCII or full-width spaces is skipped and takes no number.
      if (StripWideSpaces(TrimBlanks(bet)).empty()) continue;
      ++j;
      // Bet j sits in BetsFrame's numbered row j, one tenth below that row's number at 1152 + 35j.
      const int y = 1153 + 35 * j;
      c.Text(278, y, g.name);
      c.Text(380, y, bet);
      c.Text(505, y, model.Cell(g.grid, row, 2));
      // Only the 穴 group checks the limit, and only after printing a row: with 15 本命 and 中穴 bets,
      // the 穴 group prints rows 16, 17 and 18 and then stops.
      if (g.stops && j > kBetRows) break;
    }
  }
}

void QuinellaTop20(PageCanvas& c, const RaceModel& model) {
  c.SetBrush(BrushStyle::Clear);
  c.SetPen(20);
  c.Box(670, 1150, 1650, 1885);
  c.Line(670, 1185, 1650, 1185);
  c.Line(730, 1150, 730, 1885);
  c.SetPen(5);
  for (int x : {870, 1010, 1150, 1230, 1370, 1440, 1580}) c.Line(x, 1150, x, 1885);
  // Columns 1-6, 9 and 10 of StringGrid7 are printed at these x positions; the x values fall
  // between the vertical lines drawn above.
  const std::pair<size_t, int> columns[] = {{1, 750},  {2, 860},  {3, 1030}, {4, 1172},
                                            {5, 1245}, {6, 1387}, {9, 1455}, {10, 1597}};
  for (int r = 1; r <= kTopRows; ++r) {
    const int y = 1153 + 35 * r;
    c.Line(670, 1150 + 35 * r, 1650, 1150 + 35 * r);
    c.Text(675, y, Format("%2d", r));
    for (const auto& [col, x] : columns)
      c.Text(x, y, model.Cell("StringGrid7", static_cast<size_t>(r), col));
  }
  c.Text(690, 1153, CP932("No."));
  c.Text(750, 1153, CP932("買い目"));
  c.Text(890, 1153, CP932("オッズ"));
  c.Text(1012, 1153, CP932("単勝人気"));
  c.Text(1232, 1153, CP932("複勝人気"));
  c.Text(1442, 1153, CP932("連勝人気"));
}

std::string LongShotLine(const RaceModel& model) {
  constexpr std::string_view kLongShot = "StringGrid14";
  const std::string head = Text(CP932("穴シグナル："));
  // A blank number cell in the first row means no signal, which prints "ナシ".
  if (IsBlank(model.Cell(kLongShot, 1, longshot_col::kNumber))) return head + Text(CP932("ナシ"));

  const std::string message = head + Text(FieldAt(model.LabelText("StaticText13"), 1, 12));
  size_t marked = 0, p = 0;
  for (size_t row = 1; row <= BodyRows(model, kLongShot); ++row) {
    if (TrimBlanks(model.Cell(kLongShot, row, longshot_col::kAxisMark)) == CP932("◎")) {
      ++marked;
      p = row;
    }
  }
  // The axis horse is added only when exactly one row carries ◎; no row or several rows leave the
  // message as it is. p, the long-shot grid's row, is printed as the 番 number and also picks the
  // StringGrid10 row whose name and popularities are shown.
  if (marked != 1) return message;
  constexpr std::string_view kTable = "StringGrid10";
  return message + Text(CP932("  軸馬：")) + Format("%2d", static_cast<int>(p)) + Text(CP932("番 ")) +
         Text(TrimBlanks(model.Cell(kTable, p, table_col::kName))) + Text(CP932("(単勝:")) +
         Text(model.Cell(kTable, p, table_col::kTanNinki)) + Text(CP932("番人気/馬連:")) +
         Text(model.Cell(kTable, p, table_col::kUmarenTokuhyoNinki)) + Text(CP932("人気)"));
}

void SignalLines(PageCanvas& c, const RaceModel& model) {
  // The five lines are 40 tenths apart, from 1960 to 2120, and are drawn at the 9 points
  // SignalBlock set.
  c.Text(200, 1960, Text(CP932("軸馬：")) + Text(model.LabelText("jikuLabel")));
  c.Text(200, 2000, Text(CP932("　★：")) + Text(model.LabelText("Label1656")));
  c.Text(200, 2040, Text(CP932("　※：")) + Text(model.LabelText("Label1658")));
  const std::string_view mr = model.LabelText("StaticText12");
  c.Text(200, 2080, IsBlank(mr) ? Text(CP932("MRシグナル：ナシ"))
                                : Text(CP932("MRシグナル：ＭＲ買い目→")) + Text(mr));
  c.Text(200, 2120, LongShotLine(model));
}

// Axes, grid lines and legend of the frequency graph; returns the width b of one position.
int GraphFrame(PageCanvas& c, int n) {
  c.Text(750, 2160, CP932("馬連20頻度グラフ(単勝人気順)"));
  c.Line(400, 2200, 400, 2700);
  c.Text(295, 2200, CP932("頻"));
  c.Text(295, 2235, CP932("度"));
  // The five 100-tenth steps from 2200 to the axis at 2700 are labelled 12, 9, 6, 3, 0 and -3. The
  // solid gridline at i = 4 (y 2600, label 0) is the base the bars of FrequencyBars stand on. The
  // 8-point size set here stays for the rest of the page.
  for (int i = 0; i <= 5; ++i) {
    const int y = 2200 + 100 * i;
    c.SetPen(5);
    c.Line(380, y, 400, y);
    c.SetPen(1, i == 4 ? PenStyle::Solid : PenStyle::Dotted);
    c.Line(400, y, 1600, y);
    c.SetFontSize(8);
    c.Text(330, y - 10, std::to_string(12 - 3 * i));
  }
  c.SetPen(5);
  c.Line(400, 2700, 1600, 2700);
  // Integer division: 16 horses give b = 75, so the last tick can stop short of 1600; with n = 0,
  // b is 0 and every tick falls at x 400.
  const int b = n > 0 ? 1200 / n : 0;
  for (int k = 0; k <= n; ++k) c.Line(400 + k * b, 2700, 400 + k * b, 2720);
  c.Text(1500, 2755, CP932("馬番"));

  c.SetBrush(BrushStyle::Clear);
  c.Box(1620, 2200, 1840, 2325);
  c.Box(1625, 2205, 1670, 2240);
  c.Text(1680, 2208, CP932("1回目"));
  c.SetBrush(BrushStyle::Solid, colors::kSilver);
  c.Box(1625, 2245, 1670, 2280);
  c.Text(1680, 2248, CP932("2回目"));
  c.SetBrush(BrushStyle::Cross, colors::kBlack);
  c.Box(1625, 2285, 1670, 2320);
  c.Text(1680, 2288, CP932("2回目-1回目"));
  return b;
}

// Three bars per popularity position: snapshot 1 (white), snapshot 2 (silver) and the change
// (hatched), each about a quarter of the position's width, standing on the zero line.
void FrequencyBars(PageCanvas& c, const RaceContext& ctx, int n, int b) {
  const RaceAnalysis& a = ctx.analysis();
  // The width b is split so that each bar is about a quarter wide: b = 75 gives q = 18 and e = 9,
  // so white spans x0+9..x0+25, silver x0+27..x0+43 and hatched x0+45..x0+61.
  const int q = b / 4, e = b / 8;
  // 33 tenths per count above the zero line at 2600: a count of 3 reaches 2501, near the gridline
  // labelled 3. A negative change gives a top below 2600, which makes an upside-down box hanging
  // from the zero line.
  auto top = [](int v) { return 2600 - 33 * v; };
  c.SetPen(3);
  for (int p = 1; p <= n; ++p) {
    const int x0 = 400 + b * (p - 1), x1 = 400 + b * p;
    // The horse comes from snapshot 2's popularity order, or from snapshot 1's when snapshot 2
    // ranks nobody at p.
    const int h = a.TanNinkiJun[2][p] >= 1 ? a.TanNinkiJun[2][p] : a.TanNinkiJun[1][p];
    // A position no snapshot ranks a horse at (more registered horses than horses with odds)
    // has no horse to show: it stays empty.
    if (h < 1 || h > kMaxHorses) continue;
    const int c1 = a.Umaren20[1][h], c2 = a.Umaren20[2][h], d = c2 - c1;
    // The change bar and the silver bar need a snapshot-2 popularity at p; the white bar and the
    // horse number below the axis need a snapshot-1 popularity.
    if (a.TanNinki[2][p] >= 1) {
      c.SetBrush(BrushStyle::Cross, colors::kBlack);
      c.Box(x0 + 2 * q + e, top(d), x1 - e - 5, 2600);
      c.SetBrush(BrushStyle::Solid, colors::kSilver);
      c.Box(x0 + q + e, top(c2), x1 - e - q - 5, 2600);
    }
    if (a.TanNinki[1][p] >= 1) {
      c.SetBrush(BrushStyle::Solid, colors::kWhite);
      c.Box(x0 + e, top(c1), x1 - e - 2 * q - 5, 2600);
      c.Text(x0 + 3 * e, 2705, std::to_string(h));
    }
  }
}

}  // namespace

std::string_view AnalysisPageRefusal(bool day_loaded, const RaceContext* race) {
  // Checked in order: no day, then no race, then no odds in either snapshot; an empty view means
  // the page can be composed.
  if (!day_loaded) return CP932("開催日ﾃﾞｰﾀを読み込んでください。");
  if (race == nullptr) return CP932("レースデータを読み込んでください。");
  if (PrintedSnapshot(race->race()) == 0) return CP932("オッズが未取得です。");
  return {};
}

int PrintedSnapshot(const RaceSlot& race) {
  // Snapshot 2 is preferred whenever its kO1 odds are present; 0 means neither snapshot has them.
  if (race.OzPresent[kO1][2]) return 2;
  if (race.OzPresent[kO1][1]) return 1;
  return 0;
}

std::string_view AnalysisPrintCaption() { return CP932("Torvane分析結果印刷"); }

PrintPage ComposeAnalysisPage(const RaceModel& model, const RaceContext& race) {
  const int n = race.Horses();
  PageCanvas c;
  // The steps must keep this order, because each draws with the pen, brush and font the step
  // before it left. NumberBadge inherits the venue name's 20-point font, and the silver header
  // fills must lie under the frames drawn after them.
  TitlesAndHeading(c, model, race);
  NumberBadge(c, race);
  SilverHeaders(c);
  AnalysisTableFrame(c, n);
  SignalBlock(c, model, PrintedSnapshot(race.race()));
  AnalysisTableRows(c, model, n);
  BetsFrame(c);
  Bets(c, model);
  QuinellaTop20(c, model);
  SignalLines(c, model);
  const int b = GraphFrame(c, n);
  FrequencyBars(c, race, n, b);
  return c.Take();
}

}  // namespace torvane
