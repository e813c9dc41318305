// "出馬表": the analysis table with its six sort buttons and the table signals, and the snapshot
// table ("人気出馬表") with its snapshot buttons.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/page_parts.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

QWidget* AnalysisTable(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  auto* sorts = new QHBoxLayout;
  // Each caption is paired with the sort key its button passes to the controller.
  const std::pair<const char*, SortKey> buttons[] = {
      {"馬番順", SortKey::Umaban},          {"単勝ｵｯｽﾞ", SortKey::TanOz},
      {"複勝ｵｯｽﾞ", SortKey::FukuOz},        {"単勝得票率", SortKey::TanTokuhyo},
      {"馬連得票率", SortKey::UmarenTokuhyo}, {"馬連20", SortKey::Umaren20},
  };
  for (const auto& [caption, key] : buttons) {
    auto* button = new QPushButton(Tr(caption));
    // The connection's context is `widget`, so it ends with the page widget. `page` is captured by
    // reference and must outlive the buttons. The init-capture copies each button's own key, since
    // a structured binding cannot be captured directly.
    QObject::connect(button, &QPushButton::clicked, widget,
                     [&page, key = key] { page.controller.Sort(key); });
    sorts->addWidget(button);
  }
  // The gap separates the sort buttons from the A and X signal labels that follow.
  sorts->addSpacing(20);
  auto* signals_row = new QGridLayout;
  signals_row->addWidget(new QLabel(Tr("A ｼｸﾞﾅﾙ:")), 0, 0);
  signals_row->addWidget(BoundLabel(page, "ALabel"), 0, 1);
  signals_row->addWidget(new QLabel(Tr("X ｼｸﾞﾅﾙ:")), 0, 2);
  signals_row->addWidget(BoundLabel(page, "XLabel"), 0, 3);
  sorts->addLayout(signals_row);
  // The stretch keeps the buttons and the signals packed to the left.
  sorts->addStretch(1);
  layout->addLayout(sorts);
  layout->addWidget(Grid(page, "StringGrid10"), 1);
  return widget;
}

QWidget* SnapshotTable(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  // The two captions, a reader for the model's de_snapshot button state, and the press action for
  // snapshot `s` are handed to SnapshotButtons.
  layout->addWidget(SnapshotButtons(
      page, Tr("１回目"), Tr("２回目"),
      [](const RaceModel& model) { return model.buttons.de_snapshot; },
      [&page](int s) { page.controller.PressDeSnapshot(s); }));
  // With stretch factor 1, the snapshot grid fills the height below the buttons.
  layout->addWidget(Grid(page, "StringGrid2"), 1);
  return widget;
}

}  // namespace

QWidget* BuildCardPage(PageContext& page) {
  auto* tabs = new QTabWidget;
  // The analysis table is added first, so it is the tab shown at start.
  tabs->addTab(AnalysisTable(page), Tr("分析表"));
  tabs->addTab(SnapshotTable(page), Tr("人気出馬表"));
  return tabs;
}

}  // namespace torvane::app
