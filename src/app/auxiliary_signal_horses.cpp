/*
 * Provides a two-page dialog for registering and deleting signal horses. The registration page
 * copies rows of the analysis table StringGrid10 into its own table, where clicks tick rows, and
 * Register passes the ticked names to RegisterSignalHorses. The deletion page lists the startup
 * state's signal_horses, removes a selected range through DeleteSignalHorseRows and then saves.
 * Prepare must run before each exec, because it checks the current race's snapshot, shows or hides
 * each page and refills them. After each change the main window's current race is selected again.
 */
#include "app/auxiliary_signal_horses.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "auxiliary/signal_horse_edits.h"
#include "racing/bytes.h"
#include "views/grid_styles.h"

namespace torvane::app {
namespace {

// The check column holds "1" for a ticked row and is empty otherwise.
constexpr int kCheckColumn = 2;
// Column 3 of StringGrid10 supplies the horse name kept in names_ for registration.
constexpr int kNameColumn = 3;
// Registration columns taken from the analysis table (StringGrid10): bracket, horse number,
// name, jockey, carried weight.
constexpr std::pair<int, int> kCopiedColumns[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}};

QFont TableFont() {
  QFont font(QString::fromUtf8("ＭＳ ゴシック"));
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

// The registration table's cells: bracket colours, the information colour behind the horse
// number, "●" for a ticked row, white elsewhere; text 2 pixels below the cell top, names and
// jockeys left-aligned.
class RegistrationDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int column = index.column();
    const QString text = index.data().toString();
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    QString shown = text;
    // The bracket cell's text is read as an integer. Bracket colours apply only when
    // BracketBackground or BracketTextColor return a value, so other numbers stay black on white.
    if (column == 0) {
      const int w = static_cast<int>(ReadInt(ToCp932(text)));
      if (const auto colour = BracketBackground(w)) background = ToQColor(*colour);
      if (const auto colour = BracketTextColor(w)) foreground = ToQColor(*colour);
    } else if (column == 1) {
      background = ToQColor(Color::InfoBackground());
    } else if (column == kCheckColumn) {
      background = option.palette.color(QPalette::Base);
      // The stored "1" is never drawn: any non-empty text shows as ●, and an empty cell shows as a
      // space.
      shown = text.isEmpty() ? QStringLiteral(" ") : Tr("●");
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setFont(TableFont());
    painter->setPen(foreground);
    // Columns 3 and 4 are the name and jockey columns.
    const int align = (column == 3 || column == 4) ? Qt::AlignLeft : Qt::AlignHCenter;
    // The text area is inset 2 pixels on the left, right and top, and not at the bottom.
    painter->drawText(option.rect.adjusted(2, 2, -2, 0), align | Qt::AlignTop, shown);
    painter->restore();
  }
};

QPushButton* CloseButton(QDialog* window, QWidget* parent) {
  auto* close = new QPushButton(Tr("閉じる"), parent);
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
  return close;
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

SignalHorseWindow::SignalHorseWindow(WindowServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
  setObjectName("memoForm");
  setWindowTitle(Tr("Myシグナル馬"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  pages_->addTab(BuildRegistrationPage(), Tr("Myシグナル馬登録"));
  pages_->addTab(BuildDeletionPage(), Tr("Myシグナル馬削除"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  resize(420, 470);
}

QWidget* SignalHorseWindow::BuildRegistrationPage() {
  registration_page_ = new QWidget;
  registration_ = new QTableWidget(0, 6, registration_page_);
  registration_->setObjectName("StringGrid1");
  registration_->setHorizontalHeaderLabels(
      {Tr("枠"), Tr("馬"), Tr("ﾁｪｯｸ"), Tr("馬名"), Tr("騎手"), Tr("斤量")});
  // The name and jockey headers align left, like their cells.
  for (int column : {3, 4})
    registration_->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft |
                                                                  Qt::AlignVCenter);
  const int widths[] = {22, 22, 39, 130, 80, 40};
  for (int c = 0; c < 6; ++c) registration_->setColumnWidth(c, widths[c]);
  registration_->horizontalHeader()->setMinimumSectionSize(20);
  registration_->horizontalHeader()->setFont(TableFont());
  registration_->verticalHeader()->hide();
  registration_->verticalHeader()->setDefaultSectionSize(18);
  // With no selection, edits or focus, a click only reaches cellClicked, which toggles the row's
  // check.
  registration_->setSelectionMode(QAbstractItemView::NoSelection);
  registration_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  registration_->setFocusPolicy(Qt::NoFocus);
  registration_->setItemDelegate(new RegistrationDelegate(registration_));
  connect(registration_, &QTableWidget::cellClicked, this,
          [this](int row, int) { ToggleRow(row); });

  auto* hint = new QLabel(
      Tr("Myｼｸﾞﾅﾙ馬に登録したい馬をﾁｪｯｸして登録ﾎﾞﾀﾝを押してください。"), registration_page_);
  hint->setWordWrap(true);
  auto* register_button = new QPushButton(Tr("登録(&R)"), registration_page_);
  register_button->setObjectName("RegisterBtn");
  register_button->setAutoDefault(false);
  connect(register_button, &QPushButton::clicked, this, &SignalHorseWindow::Register);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(register_button);
  buttons->addWidget(CloseButton(this, registration_page_));
  auto* layout = new QVBoxLayout(registration_page_);
  layout->addWidget(registration_, 1);
  layout->addWidget(hint);
  layout->addLayout(buttons);
  return registration_page_;
}

QWidget* SignalHorseWindow::BuildDeletionPage() {
  deletion_page_ = new QWidget;
  registered_ = new QTableWidget(0, 2, deletion_page_);
  registered_->setObjectName("StringGrid2");
  registered_->setHorizontalHeaderLabels({Tr("No."), Tr("登録馬")});
  registered_->setColumnWidth(0, 58);
  registered_->setColumnWidth(1, 266);
  registered_->verticalHeader()->hide();
  registered_->verticalHeader()->setDefaultSectionSize(18);
  registered_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Whole rows are selected in one contiguous block, but DeleteSelection still spans the smallest
  // and largest row of all ranges.
  registered_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  registered_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The actions added below become the right-click menu.
  registered_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* remove = new QAction(Tr("削除(&D)"), registered_);
  remove->setObjectName("DeleteAction");
  connect(remove, &QAction::triggered, this, &SignalHorseWindow::DeleteSelection);
  auto* separator = new QAction(registered_);
  separator->setSeparator(true);
  auto* cancel = new QAction(Tr("キャンセル(&C)"), registered_);  // does nothing
  registered_->addActions({remove, separator, cancel});

  auto* hint = new QLabel(
      Tr("Myｼｸﾞﾅﾙ馬から削除したい馬を選択して右ｸﾘｯｸ後、削除してください。"), deletion_page_);
  hint->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CloseButton(this, deletion_page_));
  auto* layout = new QVBoxLayout(deletion_page_);
  layout->addWidget(registered_, 1);
  layout->addWidget(hint);
  layout->addLayout(buttons);
  return deletion_page_;
}

bool SignalHorseWindow::Prepare() {
  RaceDayController& controller = services_.controller;
  // The current race needs a win/place snapshot, even when only names are to be deleted.
  const int current = std::max(controller.current_race(), 0);
  const bool has_odds = controller.day_loaded() &&
                        (controller.day().Slots[current].OzPresent[kO1][1] ||
                         controller.day().Slots[current].OzPresent[kO1][2]);
  if (!has_odds) {
    services_.window.ShowMessage(Tr("オッズが未取得です。"));
    return false;
  }
  // The registration page shows only when the race pages are visible and a race is current; the
  // deletion page shows only when names are registered.
  const bool race_on_screen = controller.model().pages_visible && controller.current_race() >= 0;
  const bool names = !controller.startup().signal_horses.empty();
  pages_->setTabVisible(0, race_on_screen);
  pages_->setTabVisible(1, names);
  if (race_on_screen) FillRegistration();
  if (names) FillRegistered(true);
  // When neither page can be shown, the window is refused.
  if (!race_on_screen && !names) {
    services_.window.ShowMessage(Tr("ﾃﾞｰﾀを読み込んでください。"));
    return false;
  }
  // Switches to the only visible page; with both visible, the current tab is left as it was.
  if (!names) pages_->setCurrentIndex(0);
  else if (!race_on_screen) pages_->setCurrentIndex(1);
  return true;
}

void SignalHorseWindow::FillRegistration() {
  const RaceModel& model = services_.controller.model();
  const Grid* analysis = model.FindGrid("StringGrid10");
  // Row 0 of StringGrid10 is skipped as a header, so the table gets the grid's size minus one
  // rows, never below zero. A missing grid gives an empty table.
  const int rows = analysis ? std::max(static_cast<int>(analysis->size()) - 1, 0) : 0;
  registration_->clearContents();
  registration_->setRowCount(rows);
  // names_ is reset in step with the rows, so Register can index it by table row.
  names_.assign(static_cast<size_t>(rows), std::string());
  for (int row = 0; row < rows; ++row) {
    const size_t source = static_cast<size_t>(row) + 1;
    for (const auto& [from, to] : kCopiedColumns)
      registration_->setItem(row, to,
                             ReadOnlyItem(FromCp932(model.Cell("StringGrid10", source,
                                                               static_cast<size_t>(from)))));
    registration_->setItem(row, kCheckColumn, ReadOnlyItem(QString()));
    // The name is kept as the model's CP932 text, not taken back from the displayed text.
    names_[static_cast<size_t>(row)] = std::string(model.Cell("StringGrid10", source, kNameColumn));
  }
}

void SignalHorseWindow::FillRegistered(bool padded_numbers) {
  const std::vector<std::string>& names = services_.controller.startup().signal_horses.names();
  registered_->clearContents();
  registered_->setRowCount(static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    // Padded numbers are right-aligned in five characters, so 3 becomes "    3". After a deletion
    // the list is refilled unpadded.
    const QString number = padded_numbers ? QString::fromStdString(Format("%5d", int(k + 1)))
                                          : QString::number(k + 1);
    registered_->setItem(static_cast<int>(k), 0, ReadOnlyItem(number));
    registered_->setItem(static_cast<int>(k), 1, ReadOnlyItem(FromCp932(names[k])));
  }
}

void SignalHorseWindow::ToggleRow(int row) {
  QTableWidgetItem* check = registration_->item(row, kCheckColumn);
  if (!check) return;
  // Only "1" and the empty text are toggled; any other text is left as it is.
  if (check->text() == QStringLiteral("1")) check->setText(QString());
  else if (check->text().isEmpty()) check->setText(QStringLiteral("1"));
}

bool SignalHorseWindow::SaveList() {
  StartupState& startup = services_.controller.startup();
  std::string error;
  // The list is saved to kSignalHorseFileName in the application folder. A failure beeps, warns
  // and returns false.
  if (startup.signal_horses.Save(startup.app_dir / kSignalHorseFileName, &error)) return true;
  QApplication::beep();
  QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
  return false;
}

void SignalHorseWindow::ReselectRace() {
  const int current = services_.controller.current_race();
  if (current >= 0) services_.window.SelectRace(current);
}

void SignalHorseWindow::Register() {
  std::vector<std::string> ticked;
  for (int row = 0; row < registration_->rowCount(); ++row) {
    const QTableWidgetItem* check = registration_->item(row, kCheckColumn);
    if (check && check->text() == QStringLiteral("1"))
      ticked.push_back(names_[static_cast<size_t>(row)]);
  }
  StartupState& startup = services_.controller.startup();
  std::string error;
  const SignalHorseSave saved = RegisterSignalHorses(
      startup.signal_horses, ticked, startup.app_dir / kSignalHorseFileName, &error);
  // NotSaved returns at once, with no message and no reselection.
  if (saved == SignalHorseSave::NotSaved) return;
  // The race is selected again even when the save failed, before the warning is shown.
  ReselectRace();
  if (saved == SignalHorseSave::SaveFailed) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    return;
  }
  // After a successful save the deletion list is refilled with padded numbers and its page is made
  // visible.
  FillRegistered(true);
  pages_->setTabVisible(1, true);
  QApplication::beep();
  QMessageBox::information(this, windowTitle(), Tr("ﾁｪｯｸした馬を登録しました。"));
}

void SignalHorseWindow::DeleteRows(int first, int last) {
  // Returns with nothing deleted when first is negative, after last, or past the last row.
  if (first < 0 || last < first || first >= registered_->rowCount()) return;
  // Table rows are 0-based but are passed 1-based: for example, table rows 0 to 2 delete entries 1
  // to 3.
  DeleteSignalHorseRows(services_.controller.startup().signal_horses,
                        static_cast<size_t>(first) + 1, static_cast<size_t>(last) + 1);
  // The table is refilled before saving, so it shows the deletion even when the save fails.
  FillRegistered(false);
  // SaveList's result is not used; its warning is the only report of a failure.
  SaveList();
  ReselectRace();
}

void SignalHorseWindow::DeleteSelection() {
  const QList<QTableWidgetSelectionRange> ranges = registered_->selectedRanges();
  if (ranges.isEmpty()) return;
  // The span starts from the first range and widens to cover all of them. For example, ranges 2–3
  // and 6–7 give rows 2 to 7, so rows 4 and 5 are deleted too.
  int first = ranges.front().topRow();
  int last = ranges.front().bottomRow();
  for (const QTableWidgetSelectionRange& range : ranges) {
    first = std::min(first, range.topRow());
    last = std::max(last, range.bottomRow());
  }
  DeleteRows(first, last);
}

void OpenSignalHorseWindow(WindowServices& services) {
  // Only a direct child of the main window is looked for, so one window is reused on every open,
  // and Prepare refills it each time.
  auto* window = services.window.findChild<SignalHorseWindow*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
  if (!window) window = new SignalHorseWindow(services, &services.window);
  // The window is shown only when Prepare accepts.
  if (window->Prepare()) window->exec();
}

}  // namespace torvane::app
