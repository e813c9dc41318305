// "買い目": the basic bets around the axis horse (本命, 中穴, 穴) with the ★ and ※ lines and the
// race messages, the MR signal and the long-shot signal.
#include <QGridLayout>
#include <QVBoxLayout>

#include "app/pages/page_parts.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

QWidget* BasicBets(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QGridLayout(widget);
  layout->addWidget(new QLabel(Tr("軸馬：")), 0, 0);
  // Column 0 holds the captions and columns 1 to 3 the content. The bound labels span all three
  // content columns.
  layout->addWidget(BoundLabel(page, "jikuLabel"), 0, 1, 1, 3);
  const char* tables[] = {"StringGrid11", "StringGrid13", "StringGrid12"};  // 本命, 中穴, 穴
  // The three bet grids sit side by side in row 1, one per content column.
  for (int t = 0; t < 3; ++t) layout->addWidget(Grid(page, tables[t]), 1, 1 + t);
  layout->addWidget(new QLabel(Tr("　★：")), 2, 0);
  layout->addWidget(BoundLabel(page, "Label1656"), 2, 1, 1, 3);
  layout->addWidget(new QLabel(Tr("　※：")), 3, 0);
  layout->addWidget(BoundLabel(page, "Label1658"), 3, 1, 1, 3);
  // The two race-message labels have no caption and fill rows 4 and 5.
  layout->addWidget(BoundLabel(page, "StaticText11"), 4, 1, 1, 3);
  layout->addWidget(BoundLabel(page, "StaticText13"), 5, 1, 1, 3);
  // Only the grid row grows with the page, so the caption rows keep their height.
  layout->setRowStretch(1, 1);
  return widget;
}

QWidget* MrSignal(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(FixedText(Tr(
      "このレースには強力な２頭の馬がいます。この２頭がかたいと思われる場合は、以下の買い目を"
      "考慮してください。あくまでも中穴以上を狙いたい場合は基本買い目に戻って買い目をご検討"
      "ください。")));
  layout->addWidget(BoundLabel(page, "StaticText12"));
  // The stretch keeps the text and the label at the top of the tab.
  layout->addStretch(1);
  return widget;
}

QWidget* LongShotSignal(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(FixedText(Tr(
      "このレース大穴を狙っていける可能性があります。以下の軸馬、連対馬候補を参考に買い目を"
      "拾うと思わぬ効果が現れるかもしれません。もう少し安全を狙う場合は基本買い目に戻って"
      "買い目選定をしてください。")));
  // With stretch factor 1, the grid takes all the height the fixed text leaves.
  layout->addWidget(Grid(page, "StringGrid14"), 1);
  return widget;
}

}  // namespace

QWidget* BuildBetsPage(PageContext& page) {
  auto* tabs = new QTabWidget;
  // The tabs appear in this order, basic bets first.
  tabs->addTab(BasicBets(page), Tr("基本買い目"));
  tabs->addTab(MrSignal(page), Tr("MRシグナル"));
  tabs->addTab(LongShotSignal(page), Tr("穴シグナル"));
  return tabs;
}

}  // namespace torvane::app
