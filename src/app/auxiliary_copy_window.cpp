/*
 * Builds the copy dialog over a loaded day and turns button presses into clipboard text. Each
 * entry of CopyKinds() gets one button, whose name comes from ButtonName and whose grid place
 * comes from ButtonPlace. A press calls Copy with that button's kind, which builds the text with
 * CopyText for the race chosen in the combo box. Copy puts the text on the clipboard and in the
 * text view, and fills in the confirmation and usage hint. The window keeps a reference to the
 * day, so the day must stay alive while the window is open.
 */
#include "app/auxiliary_copy_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/main_window.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

// The component name of each kind's button.
const char* ButtonName(CopyKind kind) {
  // Every CopyKind has a case, so the empty name after the switch is reached only for a value
  // outside the enumeration.
  switch (kind) {
    case CopyKind::TanFuku: return "TanFukuOZBtn";
    case CopyKind::Waku: return "WakuOZBtn";
    case CopyKind::Umaren: return "UmaOZBtn";
    case CopyKind::Wide: return "WideOZBtn";
    case CopyKind::Umatan: return "UmaTanOZBtn";
    case CopyKind::SRF: return "SRFOZBtn";
    case CopyKind::Shutuba: return "ShtubaBtn";
    case CopyKind::ShutubaAll: return "ShutbahyoAll";
    case CopyKind::Indicators: return "SpeedButton1";
  }
  return "";
}

// Grid places of the buttons: the race cards and the indicators on the first row, the odds of
// the six bet types on the second.
std::pair<int, int> ButtonPlace(CopyKind kind) {
  // Row 0 holds three buttons, with Indicators spanning two columns in the constructor, and row 1
  // holds the six odds kinds in columns 0 to 5.
  switch (kind) {
    case CopyKind::Shutuba: return {0, 0};
    case CopyKind::ShutubaAll: return {0, 1};
    case CopyKind::Indicators: return {0, 2};
    case CopyKind::TanFuku: return {1, 0};
    case CopyKind::Waku: return {1, 1};
    case CopyKind::Umaren: return {1, 2};
    case CopyKind::Wide: return {1, 3};
    case CopyKind::Umatan: return {1, 4};
    case CopyKind::SRF: return {1, 5};
  }
  return {0, 0};
}

// The CR LF lines of a copy as the text view shows them.
QString ForDisplay(const std::string& cp932) {
  QString text = FromCp932(cp932);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

CopyWindow::CopyWindow(const DayData& day, std::string day_text, std::vector<std::string> races,
                       int selected, QWidget* parent)
    : QDialog(parent), day_(day), day_text_(std::move(day_text)), races_(std::move(races)) {
  setObjectName("ClipForm");
  setWindowTitle(Tr("クリップボードへコピー"));

  date_label_ = new QLabel(FromCp932(day_text_), this);
  date_label_->setObjectName("DateLabel");
  race_combo_ = new QComboBox(this);
  race_combo_->setObjectName("DateCombo");
  for (const std::string& race : races_) race_combo_->addItem(FromCp932(race));
  // The selection is clamped into the list: for example, selected 14 with 12 races shows index 11.
  // An empty list leaves no selection.
  if (!races_.empty())
    race_combo_->setCurrentIndex(std::clamp(selected, 0, static_cast<int>(races_.size()) - 1));

  auto* choice = new QHBoxLayout;
  choice->addWidget(date_label_);
  choice->addWidget(race_combo_, 1);

  auto* buttons = new QGridLayout;
  for (const CopyKindInfo& info : CopyKinds()) {
    auto* button = new QPushButton(QString::fromUtf8(info.button.data(),
                                                     static_cast<qsizetype>(info.button.size())),
                                   this);
    button->setObjectName(ButtonName(info.kind));
    button->setAutoDefault(false);
    const auto [row, column] = ButtonPlace(info.kind);
    // Indicators spans columns 2 and 3 of the first row.
    buttons->addWidget(button, row, column, 1, info.kind == CopyKind::Indicators ? 2 : 1);
    // The kind is captured by value, so each button copies its own kind.
    connect(button, &QPushButton::clicked, this, [this, kind = info.kind] { Copy(kind); });
  }

  confirmation_ = new QLabel(this);
  confirmation_->setObjectName("Label1");
  QFont bold = confirmation_->font();
  bold.setBold(true);
  confirmation_->setFont(bold);
  QPalette blue = confirmation_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  confirmation_->setPalette(blue);

  hint_ = new QLabel(this);
  hint_->setObjectName("Label2");
  hint_->setWordWrap(true);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName("RichEdit1");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab stops are eight space widths apart, so the tab-separated columns line up in the view.
  text_->setTabStopDistance(QFontMetrics(text_->font()).horizontalAdvance(' ') * 8);

  auto* close = new QPushButton(Tr("閉じる"), this);
  close->setObjectName("BitBtn1");
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choice);
  layout->addLayout(buttons);
  layout->addWidget(confirmation_);
  layout->addWidget(hint_);
  layout->addWidget(text_, 1);
  layout->addLayout(bottom);
  resize(720, 520);
}

void CopyWindow::Copy(CopyKind kind) {
  const int slot = race_combo_->currentIndex();
  // No selection (-1), or an index at or beyond kSlotCount, copies nothing. The combo index is
  // used both as the day's slot and as the index into races_.
  if (slot < 0 || slot >= kSlotCount) return;
  const std::string& race_text = races_[static_cast<size_t>(slot)];
  const std::string text = CopyText(day_, slot, kind, day_text_, race_text);
  // The clipboard receives the converted text with its CR LF line ends; only the view's copy is
  // changed to LF.
  QApplication::clipboard()->setText(FromCp932(text));
  text_->setPlainText(ForDisplay(text));
  confirmation_->setText(FromCp932(CopyConfirmation(kind, day_text_, race_text)));
  hint_->setText(FromCp932(CopyUsageHint()));
}

void OpenCopyWindow(WindowServices& services) {
  RaceDayController& controller = services.controller;
  MainWindow& window = services.window;
  if (controller.race_list().empty()) {
    QApplication::beep();
    QMessageBox::warning(&window, window.windowTitle(), Tr("データが読み込まれていません。"));
    return;
  }
  // With no current race (-1), the first slot is checked.
  const int current = std::max(controller.current_race(), 0);
  const RaceSlot& race = controller.day().Slots[current];
  // Only indices 1 and 2 of the kO1 presence flags are checked, and the window is refused when
  // neither is set.
  if (!race.OzPresent[kO1][1] && !race.OzPresent[kO1][2]) {
    window.ShowMessage(Tr("オッズが未取得です。"));
    return;
  }
  CopyWindow copy(controller.day(), controller.day_entry(), controller.race_list(),
                  std::max(window.SelectedRace(), 0), &window);
  copy.exec();
}

}  // namespace torvane::app
