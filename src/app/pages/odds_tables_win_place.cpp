// "単複枠オッズ": by horse number the win and place odds beside the bracket-quinella triangle;
// by popularity the win and low place odds per position and the bracket pairs' list.
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/pages/odds_tables_board.h"
#include "app/pages/odds_tables_subpages.h"
#include "app/qt_text.h"
#include "racing/combinations.h"

namespace torvane::app::odds_tables {
namespace {

// Cell widths in characters handed to Board: six for odds cells, four for horse-number cells.
constexpr int kOddsChars = 6;
constexpr int kNumberChars = 4;

// 単勝, 複勝 最低, 複勝 最高 for horses 1–18.
Board* HorseColumns(ModelBinder& binder) {
  auto* board = new Board;
  // The heading takes rows 0 and 1: 馬番 and 単勝 span both rows, while 複勝 spans the two columns under
  // which 最低 and 最高 sit in row 1.
  board->Header(Tr("馬番"), 0, 0, kNumberChars, 2, 1);
  board->Header(Tr("単勝"), 0, 1, kOddsChars, 2, 1);
  board->Header(Tr("複勝"), 0, 2, kOddsChars, 1, 2);
  board->Header(Tr("最低"), 1, 2, kOddsChars);
  board->Header(Tr("最高"), 1, 3, kOddsChars);
  for (int h = 1; h <= kMaxHorses; ++h) {
    // Data rows start below the two heading rows, so horse 1 lands on row 2 and horse 18 on row
    // 19.
    const int row = h + 1;
    board->Header(QString::number(h), row, 0, kNumberChars);
    // Model families are indexed from zero, so horse h reads entry h - 1 of each of its three
    // families.
    board->Entry(binder, "labe", h - 1, row, 1, kOddsChars);
    board->Entry(binder, "FukuOzLowLabel", h - 1, row, 2, kOddsChars);
    board->Entry(binder, "FukuOzHighLabel", h - 1, row, 3, kOddsChars);
  }
  board->CloseEdges();
  return board;
}

// The 36 bracket pairs: one column per first bracket, the second bracket from the first to 8.
Board* BracketTriangle(ModelBinder& binder) {
  auto* board = new Board;
  // Column i, for i from 1 to 8, belongs to the first bracket; column 0 is left free for the row
  // headings.
  for (int i = 1; i <= kMaxBrackets; ++i) board->Header(QString::number(i), 0, i, kOddsChars);
  for (int j = 1; j <= kMaxBrackets; ++j) {
    board->Header(QString::number(j), j, 0, 2);
    // Only i ≤ j is placed, so each pair appears once and same-bracket pairs such as 3-3 sit on
    // the diagonal; subtracting one turns WakuIndexOf's result into the zero-based NValEdit entry.
    for (int i = 1; i <= j; ++i) board->Entry(binder, "NValEdit", WakuIndexOf(i, j) - 1, j, i, kOddsChars);
  }
  board->CloseEdges();
  return board;
}

// 順, 馬, オッズ for positions 1–18 of one popularity order.
Board* PopularityColumns(ModelBinder& binder, const char* horse_family, const char* odds_family) {
  auto* board = new Board;
  board->Header(Tr("順"), 0, 0, 3);
  board->Header(Tr("馬"), 0, 1, 3);
  board->Header(Tr("オッズ"), 0, 2, kOddsChars);
  // Position r reads entry r - 1 of both families, so the horse and its odds at one popularity
  // position share an index.
  for (int r = 1; r <= kMaxHorses; ++r) {
    board->Header(QString::number(r), r, 0, 3);
    board->Entry(binder, horse_family, r - 1, r, 1, 3);
    board->Entry(binder, odds_family, r - 1, r, 2, kOddsChars);
  }
  board->CloseEdges();
  return board;
}

// Returns the column layout so that callers can add a stretch under the content, which keeps the
// board at the top.
QVBoxLayout* Column(QHBoxLayout* row, const QString& caption, QWidget* content) {
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(Caption(caption));
  column->addWidget(content);
  row->addLayout(column);
  return column;
}

QWidget* ByNumber(ModelBinder& binder) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setSpacing(24);
  Column(row, Tr("単勝・複勝"), HorseColumns(binder))->addStretch();
  Column(row, Tr("枠連"), BracketTriangle(binder))->addStretch();
  // The trailing stretch keeps both columns packed to the left instead of spreading them across
  // the width.
  row->addStretch();
  return Scrolled(content);
}

QWidget* ByPopularity(ModelBinder& binder) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setSpacing(24);
  Column(row, Tr("単勝"), PopularityColumns(binder, "TanNinkiUma", "TanNinkiOz"))->addStretch();
  Column(row, Tr("複勝（最低）"), PopularityColumns(binder, "FukuNinkiUma", "FukuNinkiOz"))
      ->addStretch();
  // The bracket list gets no stretch under it, unlike the two popularity boards.
  Column(row, Tr("枠連"), BoundList(binder, "WakuNinkiList", 21));
  row->addStretch();
  return content;
}

}  // namespace

// Both tabs bind their cells to the same binder, so they refresh together whenever the model
// changes.
QWidget* BuildWinPlacePage(PageContext& page) {
  auto* tabs = new QTabWidget;
  tabs->addTab(ByNumber(page.binder), Tr("馬番順"));
  tabs->addTab(ByPopularity(page.binder), Tr("人気順"));
  return tabs;
}

}  // namespace torvane::app::odds_tables
