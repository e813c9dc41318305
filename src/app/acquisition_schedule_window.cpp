/*
 * Builds the modal manual odds dialog from a loaded day. OddsScheduleRows gives one row per race,
 * and each row feeds both a grid row and a check item, in the same order. FetchNow copies the
 * check states into a bool array and runs FetchCheckedRaces over them, through the guard when one
 * is given. The fetch reports back through this object's OddsFetchView methods. fetching_ blocks a
 * second FetchNow and blocks closing until the fetch returns.
 */
#include "app/acquisition_schedule_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <span>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// Background of each data column: the race on the tool-tip colour, the post time white, the
// planned times light cyan, the acquired times pink.
QColor ColumnColour(int column) {
  // Column 0 is the race, 1 the post time, 2 and 4 the planned times. Columns 3 and 5 (the
  // acquired times) take the default.
  switch (column) {
    case 0:
      return ToQColor(Color::InfoBackground());
    case 1:
      return QColor(255, 255, 255);
    case 2:
    case 4:
      return QColor(193, 255, 255);
    default:
      return QColor(252, 205, 238);
  }
}

}  // namespace

OddsScheduleWindow::OddsScheduleWindow(
    JvLink& link, const DayData& day, OddsTargetDay target, const QString& day_label,
    Guard fetch_guard, std::function<void()> print, QWidget* parent)
    : QDialog(parent),
      link_(link),
      target_(std::move(target)),
      fetch_guard_(std::move(fetch_guard)) {
  setWindowTitle(Tr("オッズ手動取得"));
  setModal(true);
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* date = new QLabel(day_label, this);
  date->setObjectName(QStringLiteral("DateLabel"));
  left->addWidget(date);
  auto* hint = new QLabel(Tr("下のﾘｽﾄよりｵｯｽﾞを取得したいﾚｰｽをﾏｳｽでﾁｪｯｸし、「ｵｯｽﾞを今すぐ取得」"
                             "ﾎﾞﾀﾝをｸﾘｯｸしてください。"),
                          this);
  hint->setWordWrap(true);
  hint->setMaximumWidth(220);
  left->addWidget(hint);
  races_ = new QListWidget(this);
  races_->setObjectName(QStringLiteral("CheckListBox1"));
  // The custom menu offers "全て選択" and "全て解除", which call CheckAll.
  races_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(races_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(races_);
    menu.addAction(Tr("全て選択"), this, [this] { CheckAll(true); });
    menu.addAction(Tr("全て解除"), this, [this] { CheckAll(false); });
    menu.exec(races_->viewport()->mapToGlobal(at));
  });
  left->addWidget(races_, 1);
  fetch_ = new QPushButton(Tr("ｵｯｽﾞを今すぐ取得"), this);
  fetch_->setAutoDefault(false);
  connect(fetch_, &QPushButton::clicked, this, &OddsScheduleWindow::FetchNow);
  left->addWidget(fetch_);
  progress_label_ = new QLabel(this);
  progress_label_->setObjectName(QStringLiteral("ProgressLabel"));
  left->addWidget(progress_label_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  left->addWidget(progress_bar_);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* title_row = new QHBoxLayout;
  title_row->addWidget(new QLabel(Tr("　指定ｵｯｽﾞ取得時刻"), this));
  title_row->addStretch(1);
  auto* print_button = new QPushButton(Tr("ｽｹｼﾞｭｰﾙ表印刷"), this);
  print_button->setAutoDefault(false);
  // The print function is moved into the lambda. An empty function makes the button do nothing.
  connect(print_button, &QPushButton::clicked, this, [print = std::move(print)] {
    if (print) print();
  });
  title_row->addWidget(print_button);
  right->addLayout(title_row);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("StringGrid1"));
  // No selection, no editing and no focus make the grid display-only.
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setWordWrap(false);
  right->addWidget(grid_, 1);
  layout->addLayout(right, 1);

  FillGrid(day);
  resize(760, 560);
}

void OddsScheduleWindow::FillGrid(const DayData& day) {
  const std::array<std::string, 6> headers = OddsScheduleHeaders();
  // The rows cover the day's loaded slots, as given by LoadedSlotCount.
  const std::vector<OddsScheduleRow> rows = OddsScheduleRows(day, day.LoadedSlotCount);
  grid_->setColumnCount(6);
  QStringList header_texts;
  for (const std::string& h : headers) header_texts << FromCp932(h);
  grid_->setHorizontalHeaderLabels(header_texts);
  grid_->setRowCount(static_cast<int>(rows.size()));
  // The race column is 100 px wide and the five time columns are 70 px each.
  for (int c = 0; c < 6; ++c) grid_->setColumnWidth(c, c == 0 ? 100 : 70);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const OddsScheduleRow& row = rows[static_cast<size_t>(r)];
    const std::string* cells[6] = {&row.race,           &row.post_time,
                                   &row.first_planned,  &row.first_acquired,
                                   &row.second_planned, &row.second_acquired};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(FromCp932(*cells[c]));
      item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
      item->setBackground(ColumnColour(c));
      // Enabled only: cells can be neither selected nor edited.
      item->setFlags(Qt::ItemIsEnabled);
      grid_->setItem(r, c, item);
    }
    // Check item r and grid row r come from the same rows[r], so list index and row index name the
    // same race.
    auto* check = new QListWidgetItem(FromCp932(row.race), races_);
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
  }
}

void OddsScheduleWindow::CheckAll(bool checked) {
  for (int i = 0; i < races_->count(); ++i)
    races_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void OddsScheduleWindow::FetchNow() {
  // ProcessMessages runs events during a fetch, so a second click can arrive here and is ignored.
  if (fetching_) return;
  // A plain bool array: vector<bool> has no contiguous storage for a span.
  const size_t count = static_cast<size_t>(races_->count());
  // The array holds one flag per list item. With no races, count is 0 and the span is empty.
  const std::unique_ptr<bool[]> checked = std::make_unique<bool[]>(count);
  for (size_t i = 0; i < count; ++i)
    checked[i] = races_->item(static_cast<int>(i))->checkState() == Qt::Checked;
  const std::span<const bool> items(checked.get(), count);

  fetching_ = true;
  fetch_->setEnabled(false);
  // The list is disabled so that its checks cannot change while pumped events run. The fetch
  // itself reads only the copied array.
  races_->setEnabled(false);
  // fetch captures items by reference. The guard runs it before returning, so items is still
  // alive. On refusal, outcome_ keeps its previous value.
  auto fetch = [&] { outcome_ = FetchCheckedRaces(link_, target_, items, *this); };
  if (!fetch_guard_)
    fetch();
  else if (!fetch_guard_(fetch))
    QApplication::beep();  // another JV-Link cycle runs
  // Controls, flag and cursor are restored on every path: a completed fetch, a failed one or a
  // refused one.
  races_->setEnabled(true);
  fetch_->setEnabled(true);
  fetching_ = false;
  busy_cursor_.Set(false);
}

void OddsScheduleWindow::reject() {
  if (fetching_) return;
  QDialog::reject();
}

void OddsScheduleWindow::Beep() { QApplication::beep(); }

void OddsScheduleWindow::Message(std::string_view text) {
  QMessageBox::information(this, windowTitle(), FromCp932(text));
}

void OddsScheduleWindow::ProgressLabel(std::string_view text) {
  progress_label_->setText(FromCp932(text));
}

void OddsScheduleWindow::ProgressBar(int position, int maximum) {
  // Clamping the maximum to 1 keeps the range non-empty. Maximum 0 gives 0..1 at value 0, and a
  // position above the maximum shows as full.
  progress_bar_->setRange(0, std::max(maximum, 1));
  progress_bar_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

void OddsScheduleWindow::ProcessMessages() { QApplication::processEvents(); }

}  // namespace torvane::app
