// "三連複オッズ": the buttons "1"–"18" choose the first horse; below, 16 columns each headed by a
// second horse list the third horses after it with the trio odds (136 cells, column by column).
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/odds_tables_board.h"
#include "app/pages/odds_tables_subpages.h"
#include "app/qt_text.h"
#include "racing/combinations.h"

namespace torvane::app::odds_tables {
namespace {

constexpr int kColumns = 16;
constexpr int kHorseChars = 2;
constexpr int kOddsChars = 6;

// The 18 first-horse buttons: enabled for the runners, the chosen one down.
QWidget* HorseButtons(PageContext& page) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* group = new QButtonGroup(row);
  group->setExclusive(true);
  std::vector<QPushButton*> buttons;
  for (int q = 1; q <= kMaxHorses; ++q) {
    auto* button = new QPushButton(QString::number(q));
    button->setCheckable(true);
    button->setFont(BoardFont());
    button->setFixedSize(CellWidth(3), CellWidth(3) - 6);
    group->addButton(button, q);
    layout->addWidget(button);
    buttons.push_back(button);
  }
  layout->addStretch();
  RaceDayController* controller = &page.controller;
  QObject::connect(group, &QButtonGroup::idClicked, row,
                   [controller](int q) { controller->PressSrfHorse(q); });
  page.binder.Custom([buttons](const RaceModel& model, const RaceContext&) {
    for (int q = 1; q <= kMaxHorses; ++q) {
      QPushButton* button = buttons[static_cast<size_t>(q - 1)];
      button->setEnabled(model.buttons.srf_enabled[static_cast<size_t>(q)]);
      button->setChecked(model.buttons.srf_horse == q);
    }
  });
  return row;
}

// Column p (1–16) is headed by the p-th horse other than the first; it holds 17 − p cells.
Board* TrioBoard(ModelBinder& binder) {
  auto* board = new Board;
  int cell = 0;
  for (int p = 1; p <= kColumns; ++p) {
    const int column = 2 * (p - 1);
    board->EntryHeader(binder, "SRF1Label", p - 1, 0, column, kHorseChars + kOddsChars, 1, 2);
    for (int k = 1; k <= kColumns + 1 - p; ++k, ++cell) {
      // Third horses on the header colour, so the numbers stand apart from the odds.
      board->EntryHeader(binder, "SRF2Label", cell, k, column, kHorseChars);
      board->Entry(binder, "SRFOzLabel", cell, k, column + 1, kOddsChars);
    }
  }
  board->CloseEdges();
  return board;
}

}  // namespace

QWidget* BuildTrioPage(PageContext& page) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(HorseButtons(page));
  layout->addWidget(Scrolled(TrioBoard(page.binder)), 1);
  return content;
}

}  // namespace torvane::app::odds_tables
