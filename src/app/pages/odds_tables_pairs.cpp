// The pages of the 153 quinella pairs: "馬連オッズ" and "ワイドオッズ" (the triangle in pair order
// and the list in popularity order) and "馬連/枠連ｵｯｽﾞ比較1" (per pair the quinella odds, the odds
// of its bracket pair and that bracket pair, coloured by the model).
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/pages/odds_tables_board.h"
#include "app/pages/odds_tables_subpages.h"
#include "app/qt_text.h"

namespace torvane::app::odds_tables {
namespace {

constexpr int kOddsChars = 6;
constexpr int kListChars = 21;  // "%3d番　" + pair label + "　" + odds

QWidget* PopularityList(ModelBinder& binder, const std::string& list, const QString& caption) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  if (!caption.isEmpty()) column->addWidget(Caption(caption));
  column->addWidget(BoundList(binder, list, kListChars), 1, Qt::AlignLeft);
  return content;
}

QWidget* PairPage(ModelBinder& binder, Board* triangle, const std::string& list,
                  const QString& list_caption) {
  auto* tabs = new QTabWidget;
  tabs->addTab(Scrolled(triangle), Tr("馬連順"));
  tabs->addTab(PopularityList(binder, list, list_caption), Tr("人気順"));
  return tabs;
}

}  // namespace

QWidget* BuildQuinellaPage(PageContext& page) {
  return PairPage(page.binder,
                  PairTriangle(page.binder, {"UmarenOzLabel"}, Qt::Horizontal, kOddsChars),
                  "UmarenNinkiList", QString());
}

QWidget* BuildWidePage(PageContext& page) {
  return PairPage(page.binder,
                  PairTriangle(page.binder, {"WideOzLowLabel", "WideOzHighLabel"}, Qt::Horizontal,
                               kOddsChars),
                  "WideNinkiList", Tr("最低"));
}

QWidget* BuildComparisonPage(PageContext& page) {
  return Scrolled(PairTriangle(page.binder,
                               {"HikakuUmarenOz", "HikakuWakuOz", "HikakuWakuKumi"},
                               Qt::Vertical, kOddsChars));
}

}  // namespace torvane::app::odds_tables
