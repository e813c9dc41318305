// "馬単オッズ": the 306 ordered pairs, one column per first horse and one row per second horse;
// a horse's own row in its column is left blank.
#include "app/pages/odds_tables_board.h"
#include "app/pages/odds_tables_subpages.h"
#include "app/qt_text.h"
#include "racing/combinations.h"

namespace torvane::app::odds_tables {

QWidget* BuildExactaPage(PageContext& page) {
  constexpr int kOddsChars = 6;
  auto* board = new Board;
  board->Header(Tr("1着"), 0, 1, kOddsChars, 1, kMaxHorses);
  board->Header(Tr("2着"), 1, 0, 4, 1, 1);
  for (int a = 1; a <= kMaxHorses; ++a) board->Header(QString::number(a), 1, a, kOddsChars);
  for (int b = 1; b <= kMaxHorses; ++b) {
    const int row = b + 1;
    board->Header(QString::number(b), row, 0, 4);
    for (int a = 1; a <= kMaxHorses; ++a) {
      if (a == b)
        board->Blank(row, a, kOddsChars);
      else
        board->Entry(page.binder, "UTOzLabel", UmatanIndexOf(a, b) - 1, row, a, kOddsChars);
    }
  }
  board->CloseEdges();
  return Scrolled(board);
}

}  // namespace torvane::app::odds_tables
