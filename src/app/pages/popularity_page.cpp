// "人気分析": the popularity-analysis table, the popularity change, and the five tables of the
// most popular combinations, with the snapshot buttons of the tab.
#include <QVBoxLayout>

#include "app/pages/page_parts.h"
#include "app/qt_text.h"

namespace torvane::app {

QWidget* BuildPopularityPage(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(SnapshotButtons(
      page, Tr("１回目"), Tr("２回目"),
      [](const RaceModel& model) { return model.buttons.ninki_snapshot; },
      [&page](int s) { page.controller.PressNinkiSnapshot(s); }));
  auto* tabs = new QTabWidget;
  tabs->addTab(Grid(page, "StringGrid3"), Tr("人気出馬表"));
  tabs->addTab(BuildPopularityChangePage(page), Tr("人気変動"));
  const std::pair<const char*, const char*> combinations[] = {
      {"StringGrid7", "人気組合せ馬連"}, {"StringGrid4", "人気組合せﾜｲﾄﾞ低"},
      {"StringGrid5", "人気組合せﾜｲﾄﾞ高"}, {"StringGrid6", "人気組合せ馬単"},
      {"StringGrid8", "人気組合せ三連複"}};
  for (const auto& [grid, caption] : combinations) tabs->addTab(Grid(page, grid), Tr(caption));
  layout->addWidget(tabs, 1);
  return widget;
}

}  // namespace torvane::app
