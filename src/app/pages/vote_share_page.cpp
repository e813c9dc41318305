// The "得票率" page: the win, quinella and bracket vote shares and the two indicators 単連度合値 and
// 軸馬適正値 of both snapshots with their difference, in horse-number order and in popularity
// order. Every value cell is an entry of one of the page's label families.
#include <QHBoxLayout>
#include <QTabWidget>

#include "app/pages/pages.h"
#include "app/pages/label_board.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

constexpr int kHorseRows = 18;
constexpr int kBracketRows = 8;
constexpr int kShareChars = 5;   // "%5.1f"
constexpr int kNumberChars = 2;  // "%2d"

// The three columns of one value by horse or bracket: both snapshots and their difference.
QWidget* SnapshotBoard(ModelBinder& binder, const char* title, const char* row_heading, int rows,
                       const char* first, const char* second, const char* difference) {
  const std::vector<BoardGroup> groups = {{QString(),
                                           {{Tr("１回目"), first, kShareChars},
                                            {Tr("２回目"), second, kShareChars},
                                            {Tr("１回目－２回目"), difference, kShareChars}}}};
  return BoardBox(Tr(title), ColumnBoard(binder, Tr(row_heading), NumberCaptions(rows), groups));
}

// The popularity order of both snapshots: per snapshot the number at each position and its share.
struct RankingFamilies {
  const char* numbers_1;
  const char* shares_1;
  const char* numbers_2;
  const char* shares_2;
};

QWidget* RankingBoard(ModelBinder& binder, const char* title, const char* number_caption,
                      int rows, const RankingFamilies& f) {
  const std::vector<BoardGroup> groups = {
      {Tr("１回目"), {{Tr(number_caption), f.numbers_1, kNumberChars},
                      {Tr("オッズ"), f.shares_1, kShareChars}}},
      {Tr("２回目"), {{Tr(number_caption), f.numbers_2, kNumberChars},
                      {Tr("オッズ"), f.shares_2, kShareChars}}}};
  return BoardBox(Tr(title), ColumnBoard(binder, Tr("順"), NumberCaptions(rows), groups));
}

// Boards side by side, top-aligned.
QWidget* SideBySide(QWidget* left, QWidget* right) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(left, 0, Qt::AlignTop);
  layout->addWidget(right, 0, Qt::AlignTop);
  layout->addStretch(1);
  return row;
}

QWidget* WinSharePages(ModelBinder& binder) {
  auto* tabs = new QTabWidget;
  tabs->addTab(ScrolledPage(SnapshotBoard(binder, "単勝得票率", "馬番", kHorseRows, "Tokuhyo1T",
                                          "Tokuhyo2T", "TokuhyoSaT")),
               Tr("馬番順"));
  tabs->addTab(ScrolledPage(RankingBoard(binder, "単勝得票率", "馬", kHorseRows,
                                         {"TokTan1j_", "TokTan1_", "TokTan2j_", "TokTan2_"})),
               Tr("人気順"));
  return tabs;
}

QWidget* QuinellaSharePages(ModelBinder& binder) {
  auto* tabs = new QTabWidget;
  tabs->addTab(
      ScrolledPage(SideBySide(SnapshotBoard(binder, "馬連得票率", "馬番", kHorseRows, "Tokuhyo1U",
                                            "Tokuhyo2U", "TokuhyoSaU"),
                              SnapshotBoard(binder, "枠連得票率", "枠番", kBracketRows,
                                            "Tokuhyo1Wak", "Tokuhyo2Wak", "TokuhyoWakSa"))),
      Tr("馬番順"));
  // The bracket-number cells take the pale information background, and on each filled row the
  // bracket's own colour, from the model.
  tabs->addTab(
      ScrolledPage(SideBySide(
          RankingBoard(binder, "馬連得票率", "馬", kHorseRows,
                       {"TokRen1j_", "TokRen1_", "TokRen2j_", "TokRen2_"}),
          RankingBoard(binder, "枠連得票率", "枠", kBracketRows,
                       {"TokWak1j_", "TokWak1_", "TokWak2j_", "TokWak2_"}))),
      Tr("人気順"));
  return tabs;
}

}  // namespace

QWidget* BuildVoteSharePage(PageContext& page) {
  ModelBinder& binder = page.binder;
  auto* tabs = new QTabWidget;
  tabs->addTab(WinSharePages(binder), Tr("単勝得票率"));
  tabs->addTab(QuinellaSharePages(binder), Tr("連勝得票率"));
  tabs->addTab(ScrolledPage(SnapshotBoard(binder, "単連度合値", "馬番", kHorseRows, "Tanrendoai1_",
                                          "Tanrendoai2_", "TanrendoaiSa_")),
               Tr("単連度合値"));
  tabs->addTab(ScrolledPage(SnapshotBoard(binder, "軸馬適正値", "馬番", kHorseRows,
                                          "JikuumaTekisei1_", "JikuumaTekisei2_",
                                          "JikuumaTekiseiSa_")),
               Tr("軸馬適正値"));
  return tabs;
}

}  // namespace torvane::app
