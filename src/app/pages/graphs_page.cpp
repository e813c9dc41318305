// The "グラフ" page: the charts of the graphs step in a tab tree — 馬連上位２０ frequency and odds
// composition, the quinella odds distribution, vote shares with their snapshot buttons,
// 単連度合値, 軸馬適正値, the rank changes and rank comparisons, the win-place study totals and the
// popularity-change distribution. Every chart and count comes from the race model.
#include <QButtonGroup>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <string>

#include "app/pages/graphs_chart.h"
#include "app/pages/pages.h"
#include "app/qt_text.h"
#include "views/grid_layouts.h"

namespace torvane::app {
namespace {

// Charts of whole counts, with the count above each bar; charts of ranks.
ChartOptions WholeNumbers(bool value_labels) {
  // Every option set built here has `whole_numbers` on and no slice keys; only `value_labels`
  // varies. Count bars pass true, and the rank point charts pass false.
  ChartOptions options;
  options.value_labels = value_labels;
  options.whole_numbers = true;
  return options;
}

// The odds bands of the top-20 composition, as its board and pie name them.
constexpr std::array<const char*, 7> kTop20Bands = {
    "10倍未満",         "10倍以上20倍未満", "20倍以上30倍未満", "30倍以上40倍未満",
    "40倍以上50倍未満", "50倍以上60倍未満", "60倍以上"};

// The slice keys are the same seven band captions, in the same order, as the rows of
// Top20CountBoard, so the pie and the board name the bands alike.
ChartOptions Top20PieOptions() {
  ChartOptions options;
  for (const char* band : kTop20Bands) options.slice_keys << Tr(band);
  return options;
}

// Tabs appear in list order, each caption passed through Tr; addTab reparents every page to the
// tab widget.
QTabWidget* Tabs(std::initializer_list<std::pair<QWidget*, const char*>> pages) {
  auto* tabs = new QTabWidget;
  for (const auto& [widget, caption] : pages) tabs->addTab(widget, Tr(caption));
  return tabs;
}

// 上位２０構成数: the top-20 quinella combinations counted by odds band (Label845…Label851).
QWidget* Top20CountBoard(ModelBinder& binder) {
  // The 12-pixel table face, decoded from CP932, is used for the caption, band names and counts
  // alike.
  QFont font(FromCp932(TableFontFace()));
  font.setPixelSize(12);

  auto* board = new QWidget;
  auto* grid = new QGridLayout;
  auto* caption = new QLabel(Tr("馬連上位20位までのオッズ構成"));
  caption->setFont(font);
  grid->addWidget(caption, 0, 0, 1, 2);
  for (size_t i = 0; i < kTop20Bands.size(); ++i) {
    // Row 0 holds the caption across two columns, so the bands fill rows 1 to 7.
    const int row = static_cast<int>(i) + 1;
    auto* band = new QLabel(Tr(kTop20Bands[i]));
    band->setFont(font);
    auto* count = new QLabel;
    count->setFont(font);
    // A minimum width keeps the sunken frame visible while the count is empty.
    count->setMinimumWidth(32);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Band i is bound to label 845 + i: the first band reads "Label845" and the seventh
    // "Label851".
    binder.Label(count, "Label" + std::to_string(845 + i));
    grid->addWidget(band, row, 0);
    grid->addWidget(count, row, 1);
  }
  // The stretch in the empty column 2 and in row 8, the one after the last band, holds the board
  // at the top left.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(static_cast<int>(kTop20Bands.size()) + 1, 1);
  board->setLayout(grid);
  return board;
}

// 得票率グラフ: the vote-share chart of the snapshot whose button is down.
QWidget* VoteSharePane(PageContext& page) {
  auto* pane = new QWidget;
  // A QButtonGroup is exclusive by default, so checking one snapshot button unchecks the other;
  // ids 1 and 2 equal the snapshot numbers.
  auto* buttons = new QButtonGroup(pane);
  auto* row = new QHBoxLayout;
  // The button of snapshot s sits at index s − 1.
  std::array<QPushButton*, 2> pressed{};
  for (int s = 1; s <= 2; ++s) {
    auto* button = new QPushButton(s == 1 ? Tr("1回目") : Tr("2回目"));
    button->setCheckable(true);
    button->setChecked(s == 1);
    buttons->addButton(button, s);
    row->addWidget(button);
    pressed[static_cast<size_t>(s - 1)] = button;
    // A click only forwards the snapshot number to the controller. The lambda holds a reference to
    // the page's controller, so the controller must outlive the buttons.
    QObject::connect(button, &QPushButton::clicked,
                     [&controller = page.controller, s] { controller.PressVoteSnapshot(s); });
  }
  row->addStretch(1);
  // On every model refresh the checked button follows model.buttons.vote_snapshot: 2 checks the
  // second button and any other value checks the first, so the buttons show the model's state and
  // not only the last click.
  page.binder.Custom([pressed](const RaceModel& model, const RaceContext&) {
    pressed[model.buttons.vote_snapshot == 2 ? 1 : 0]->setChecked(true);
  });

  auto* layout = new QVBoxLayout;
  layout->addLayout(row);
  // Stretch 1 gives the chart all extra height while the button row keeps its own.
  layout->addWidget(BoundChart(page.binder, {{"BarSeries8", SeriesKind::Bar},
                                             {"Series2", SeriesKind::Line},
                                             {"Series3", SeriesKind::Line}}),
                    1);
  pane->setLayout(layout);
  return pane;
}

}  // namespace

// Every BoundChart and the count board register with the one binder, so each refresh of the race
// model reaches every chart, nested tabs included. The list order below is the tab order, and 9
// tabs sit at the top level.
QWidget* BuildGraphsPage(PageContext& page) {
  ModelBinder& binder = page.binder;
  // The frequency tab's three bar series show whole counts with values above the bars; the
  // composition pie takes default options.
  QWidget* umaren20 = Tabs({
      {BoundChart(binder,
                  {{"BarSeries6", SeriesKind::Bar},
                   {"BarSeries7", SeriesKind::Bar},
                   {"BarSeries9", SeriesKind::Bar}},
                  WholeNumbers(true)),
       "頻度ｸﾞﾗﾌ"},
      {BoundChart(binder, {{"PieSeries2", SeriesKind::Pie}}), "構成比ｸﾞﾗﾌ"},
  });
  QWidget* top20 = Tabs({
      {Top20CountBoard(binder), "上位２０構成数"},
      {BoundChart(binder, {{"PieSeries1", SeriesKind::Pie}}, Top20PieOptions()), "上位２０構成グラフ"},
  });
  // Each of the three tabs pairs two point series on a whole-number axis without value labels.
  QWidget* rank_comparison = Tabs({
      {BoundChart(binder, {{"Series6", SeriesKind::Points}, {"Series7", SeriesKind::Points}},
                  WholeNumbers(false)),
       "単勝"},
      {BoundChart(binder,
                  {{"PointSeries1", SeriesKind::Points}, {"PointSeries2", SeriesKind::Points}},
                  WholeNumbers(false)),
       "複勝"},
      {BoundChart(binder,
                  {{"PointSeries3", SeriesKind::Points}, {"PointSeries4", SeriesKind::Points}},
                  WholeNumbers(false)),
       "馬連"},
  });
  // The rank comparisons are nested as the second tab of the rank-change tab, so those charts sit
  // three tab levels deep.
  QWidget* rank_change = Tabs({
      {BoundChart(binder,
                  {{"BarSeries4", SeriesKind::Bar},
                   {"BarSeries5", SeriesKind::Bar},
                   {"Series5", SeriesKind::Line}},
                  WholeNumbers(true)),
       "人気順位差"},
      {rank_comparison, "人気順位比較"},
  });

  return Tabs({
      {umaren20, "馬連上位２０頻度"},
      {top20, "馬連上位２０オッズ"},
      {BoundChart(binder, {{"Series1", SeriesKind::Pie}}), "ｵｯｽﾞ分布表(馬連)"},
      {VoteSharePane(page), "得票率グラフ"},
      {BoundChart(binder, {{"BarSeries3", SeriesKind::Bar}, {"Series4", SeriesKind::Line}}),
       "単連度合値"},
      {BoundChart(binder, {{"BarSeries1", SeriesKind::Bar}, {"BarSeries2", SeriesKind::Bar}}),
       "軸馬適正値"},
      {rank_change, "人気順位差"},
      {BoundChart(binder, {{"BarSeries10", SeriesKind::Bar}}, WholeNumbers(true)), "単複検討ｸﾞﾗﾌ"},
      {BoundChart(binder, {{"BarSeries11", SeriesKind::Bar}, {"BarSeries12", SeriesKind::Bar}},
                  WholeNumbers(true)),
       "人気変動分布"},
  });
}

}  // namespace torvane::app
