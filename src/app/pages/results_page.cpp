// The "成績結果" page: the selected race's payoffs, one block per bet type with the rows 結果
// (winning horse or combination), 人気 (its popularity) and 配当 (yen per 100 yen) and one column
// per payoff entry. The core fills and empties every cell.
#include <QGridLayout>
#include <array>
#include <string>

#include "app/pages/pages.h"
#include "app/pages/label_board.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

constexpr int kCellChars = 8;  // the payoff's "%8d" and the longest combination " 1- 2- 3"

struct BetBlock {
  const char* caption;
  const char* bet;  // the families Kekka<bet>, Ninki<bet>, Harai<bet>
  int entries;
};

constexpr std::array<BetBlock, 7> kBlocks = {{{"単勝", "Tan", 3},
                                              {"複勝", "Fuku", 5},
                                              {"枠連", "Waku", 3},
                                              {"馬連", "Umaren", 3},
                                              {"ﾜｲﾄﾞ", "Wide", 7},
                                              {"馬単", "Umatan", 6},
                                              {"三連複", "SRF", 3}}};

// Blocks before this one stand in the left column, the rest in the right one.
constexpr size_t kFirstRightBlock = 4;

QWidget* Block(ModelBinder& binder, const BetBlock& block) {
  const std::string bet = block.bet;
  const std::vector<BoardRow> rows = {{Tr("結果："), "Kekka" + bet},
                                      {Tr("人気："), "Ninki" + bet},
                                      {Tr("配当："), "Harai" + bet}};
  return BoardBox(Tr(block.caption),
                  RowBoard(binder, QString(), QStringList(), block.entries, kCellChars, rows));
}

}  // namespace

QWidget* BuildResultsPage(PageContext& page) {
  auto* board = new QWidget;
  auto* grid = new QGridLayout(board);
  grid->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < kBlocks.size(); ++i) {
    const bool right = i >= kFirstRightBlock;
    const int row = static_cast<int>(right ? i - kFirstRightBlock : i);
    grid->addWidget(Block(page.binder, kBlocks[i]), row, right ? 1 : 0,
                    Qt::AlignLeft | Qt::AlignTop);
  }
  return ScrolledPage(board);
}

}  // namespace torvane::app
