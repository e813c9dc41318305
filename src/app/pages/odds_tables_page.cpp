// The "オッズ表" page: the snapshot buttons "１回目"/"２回目" above the six sub-pages of the odds
// of the selected race (単複枠, 馬連, ワイド, 馬単, 三連複 and the quinella/bracket comparison).
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/pages/odds_tables_subpages.h"
#include "app/pages/pages.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

// "１回目"/"２回目": one is always down (the model's odds snapshot); a press refills the tab.
QWidget* SnapshotButtons(PageContext& page) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(row);
  group->setExclusive(true);
  const char* captions[] = {"１回目", "２回目"};
  QPushButton* buttons[2];
  for (int s = 1; s <= 2; ++s) {
    auto* button = new QPushButton(Tr(captions[s - 1]));
    button->setCheckable(true);
    group->addButton(button, s);
    layout->addWidget(button);
    buttons[s - 1] = button;
  }
  buttons[0]->setChecked(true);
  layout->addStretch();
  RaceDayController* controller = &page.controller;
  QObject::connect(group, &QButtonGroup::idClicked, row,
                   [controller](int s) { controller->PressOzSnapshot(s); });
  page.binder.Custom([first = buttons[0], second = buttons[1]](const RaceModel& model,
                                                                const RaceContext&) {
    (model.buttons.oz_snapshot == 2 ? second : first)->setChecked(true);
  });
  return row;
}

}  // namespace

QWidget* BuildOddsTablesPage(PageContext& page) {
  auto* root = new QWidget;
  auto* layout = new QVBoxLayout(root);
  layout->addWidget(SnapshotButtons(page));
  auto* tabs = new QTabWidget;
  tabs->addTab(odds_tables::BuildWinPlacePage(page), Tr("単複枠オッズ"));
  tabs->addTab(odds_tables::BuildQuinellaPage(page), Tr("馬連オッズ"));
  tabs->addTab(odds_tables::BuildWidePage(page), Tr("ワイドオッズ"));
  tabs->addTab(odds_tables::BuildExactaPage(page), Tr("馬単オッズ"));
  tabs->addTab(odds_tables::BuildTrioPage(page), Tr("三連複オッズ"));
  tabs->addTab(odds_tables::BuildComparisonPage(page), Tr("馬連/枠連ｵｯｽﾞ比較1"));
  layout->addWidget(tabs, 1);
  return root;
}

}  // namespace torvane::app
