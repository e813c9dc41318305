// "三連複sim": the trio simulation's target payout and ticket count (stored at once), its start
// button, the result table and the stake, return and return-rate labels.
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "app/pages/page_parts.h"
#include "app/qt_text.h"

namespace torvane::app {

QWidget* BuildTrioSimulationPage(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QGridLayout(widget);
  auto* target = new QSpinBox;
  // The target payout runs from 1,000 to 100,000 yen in steps of 1,000.
  target->setRange(1000, 100000);
  target->setSingleStep(1000);
  target->setSuffix(Tr(" 円"));
  auto* tickets = new QSpinBox;
  tickets->setRange(1, 816);
  // Only the two trio fields are copied from the controller's startup settings; the rest of s
  // keeps its defaults.
  const PipelineSettings stored = [&] {
    PipelineSettings s;
    s.srf_target_payout = page.controller.startup().srf_target_payout;
    s.srf_ticket_count = page.controller.startup().srf_ticket_count;
    return s;
  }();
  // The values are set before the signals are connected below, so that filling in the stored
  // values does not call store.
  target->setValue(stored.srf_target_payout);
  tickets->setValue(stored.srf_ticket_count);
  // Each change of either box sends both values together; on failure the controller's error text
  // is shown, and the box keeps the value that was refused.
  auto store = [&page, target, tickets, widget] {
    std::string error;
    if (!page.controller.SetTrioSettings(target->value(), tickets->value(), &error))
      QMessageBox::warning(widget, Tr("三連複sim"), QString::fromStdString(error));
  };
  QObject::connect(target, &QSpinBox::valueChanged, widget, store);
  QObject::connect(tickets, &QSpinBox::valueChanged, widget, store);

  auto* start = new QPushButton(Tr("シミュレーション開始"));
  QObject::connect(start, &QPushButton::clicked, widget,
                   [&page] { page.controller.RunTrioSimulation(); });
  auto* bet_file = new QPushButton(Tr("買い目ﾌｧｲﾙ"));
  auto* notation = new QPushButton(Tr("買い目ﾌｧｲﾙ表記設定"));
  // Each button sends its own caption as the command name, so a caption must match the name of a
  // main-window command.
  for (QPushButton* button : {bet_file, notation})
    QObject::connect(button, &QPushButton::clicked, widget,
                     [&page, button] { page.run_command(button->text()); });

  layout->addWidget(new QLabel(Tr("目標配当")), 0, 0);
  layout->addWidget(target, 0, 1);
  layout->addWidget(new QLabel(Tr("買い点数")), 1, 0);
  layout->addWidget(tickets, 1, 1);
  layout->addWidget(start, 2, 0, 1, 2);
  layout->addWidget(bet_file, 3, 0, 1, 2);
  layout->addWidget(notation, 4, 0, 1, 2);
  const std::pair<const char*, const char*> results[] = {
      {"投資額", "SRFtoushiLabel"}, {"回収額", "SRFkaishugakuLabel"}, {"回収率", "SRFkaishurituLabel"}};
  // Result rows follow the five control rows, rows 0 to 4, so the three labels fill rows 5 to 7
  // and row ends at 8.
  int row = 5;
  for (const auto& [caption, name] : results) {
    layout->addWidget(new QLabel(Tr(caption)), row, 0);
    layout->addWidget(BoundLabel(page, name), row++, 1);
  }
  // The empty row 8 takes up the spare height and keeps the controls at the top. The grid spans
  // rows 0 to 8 of column 2, the only column that stretches.
  layout->setRowStretch(row, 1);
  layout->addWidget(Grid(page, "StringGrid15"), 0, 2, row + 1, 1);
  layout->setColumnStretch(2, 1);
  return widget;
}

}  // namespace torvane::app
