/*
 * Builds the modal stored-data download dialog and acts as the view through which
 * StoredDataDownload reports its work. The constructor lays out every widget and then calls
 * download_.Open(). StartDownload reads the picker and the option and runs download_.Start,
 * through the guard when one is given. While the download runs, it calls back into Label, the two
 * bars, the list and WaitForTick. WaitForTick's local event loop lets a click on the cancel button
 * reach AskCancel. reject refuses to close the dialog while download_.running() is true.
 */
#include "app/acquisition_download_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// WaitForTick waits this long between the download's status checks.
constexpr int kStatusTimerMilliseconds = 10;

// The picker holds a Japan date and time as it is, without any zone arithmetic.
QDateTime ToPicker(const JapanTime& t) {
  // Both ToPicker and FromPicker use UTC, so no local-zone or daylight-saving shift alters the
  // fields. A JapanTime of 09:30:00 is shown as 09:30:00 and read back as 09:30:00.
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second),
                   QTimeZone::utc());
}

JapanTime FromPicker(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  return JapanTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

// Each bar starts empty on 0–100. DownloadBar and ReadBar replace the range once the download
// reports.
QProgressBar* Bar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

DownloadWindow::DownloadWindow(JvLink& link, SettingsFile& settings, const Clock& clock,
                               std::filesystem::path data_dir, Guard guard, QWidget* parent)
    : QDialog(parent),
      download_(link, settings, clock, std::move(data_dir), *this),
      guard_(std::move(guard)) {
  setWindowTitle(Tr("ＪＶデータ取込"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* from = new QGroupBox(Tr("取得開始日付"), this);
  auto* from_layout = new QGridLayout(from);
  from_layout->addWidget(new QLabel(Tr("データ提供日FROM"), from), 0, 0);
  picker_ = new QDateTimeEdit(from);
  // This matches the UTC values that ToPicker builds, so the edit shows the JapanTime fields
  // unchanged.
  picker_->setTimeSpec(Qt::UTC);
  picker_->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  picker_->setCalendarPopup(true);
  from_layout->addWidget(picker_, 0, 1);
  from_layout->addWidget(new QLabel(Tr("ファイル識別子"), from), 1, 0);
  last_time_ = new QLabel(from);
  last_time_->setObjectName(QStringLiteral("Label5"));
  // The LastTime text is still written into this hidden label by ShowLastTime. Only the picker
  // shows it to the user.
  last_time_->hide();
  from_layout->addWidget(last_time_, 1, 1);
  top->addWidget(from);

  auto* kind = new QGroupBox(Tr("取得データ"), this);
  auto* kind_layout = new QVBoxLayout(kind);
  normal_ = new QRadioButton(Tr("通常データ"), kind);
  this_week_ = new QRadioButton(Tr("今週開催データ"), kind);
  auto* setup = new QRadioButton(Tr("セットアップデータ"), kind);
  // The setup option can never be chosen. StartDownload maps every state other than normal_
  // checked to ThisWeek.
  setup->setEnabled(false);
  setup->hide();
  this_week_->setChecked(true);
  kind_layout->addWidget(normal_);
  kind_layout->addWidget(this_week_);
  kind_layout->addWidget(setup);
  top->addWidget(kind);

  auto* settings_button = new QPushButton(Tr("JVLink設定"), this);
  settings_button->setToolTip(
      Tr("JRA-VAN　Data Lab.のサービスキーやデータ保存場所の設定をします"));
  connect(settings_button, &QPushButton::clicked, this, [this] { download_.OpenLinkSettings(); });
  top->addWidget(settings_button, 0, Qt::AlignTop);
  layout->addLayout(top);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(Tr("データ取込み開始"), this);
  cancel_ = new QPushButton(Tr("データ取込み中止"), this);
  // With auto-default off, pressing Enter in the picker presses neither the start button nor the
  // cancel button.
  start_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  connect(start_, &QPushButton::clicked, this, &DownloadWindow::StartDownload);
  connect(cancel_, &QPushButton::clicked, this, &DownloadWindow::AskCancel);
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  progress_label_ = new QLabel(this);
  progress_label_->setObjectName(QStringLiteral("ProgressLabel"));
  layout->addWidget(progress_label_);
  auto* bars = new QGridLayout;
  bars->addWidget(new QLabel(Tr("ダウンロード"), this), 0, 0);
  download_bar_ = Bar(this);
  download_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  bars->addWidget(download_bar_, 0, 1);
  bars->addWidget(new QLabel(Tr("読込み"), this), 1, 0);
  read_bar_ = Bar(this);
  read_bar_->setObjectName(QStringLiteral("ProgressBar2"));
  bars->addWidget(read_bar_, 1, 1);
  layout->addLayout(bars);

  layout->addWidget(new QLabel(Tr("作成済みデータ"), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(list_, 1);
  resize(520, 440);

  // Open comes last, so any view callback it makes, such as ShowLastTime setting the picker, finds
  // every widget already built.
  download_.Open();
}

void DownloadWindow::StartDownload() {
  // Events keep running during a download, through ProcessMessages and WaitForTick. A second click
  // on start therefore arrives here and is ignored.
  if (download_.running()) return;
  const DownloadOption option =
      normal_->isChecked() ? DownloadOption::Normal : DownloadOption::ThisWeek;
  const JapanTime from = FromPicker(picker_->dateTime());
  // run captures from and option by reference. The guard runs it before returning, so both are
  // still alive.
  auto run = [&] { outcome_ = download_.Start(from, option); };
  start_->setEnabled(false);
  // Without a guard the download runs directly, with no one-cycle check. When the guard refuses,
  // outcome_ keeps the previous run's value.
  if (!guard_) {
    run();
  } else if (!guard_(run)) {
    QApplication::beep();  // another JV-Link cycle runs; the start is refused
  }
  // The button and the cursor are reset on every path: success, failure or refusal.
  start_->setEnabled(true);
  busy_cursor_.Set(false);
}

void DownloadWindow::AskCancel() {
  QApplication::beep();
  const auto answer = QMessageBox::question(this, windowTitle(),
                                            Tr("データ取込を中止します。実行しますか？"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  download_.Cancel();
}

void DownloadWindow::reject() {
  // Escape and the close button both come through here. Ignoring them mid-run keeps the dialog
  // alive while download_ still calls back into it.
  if (download_.running()) return;  // the run ends first (or is cancelled)
  QDialog::reject();
}

void DownloadWindow::Beep() { QApplication::beep(); }

void DownloadWindow::Message(std::string_view text) {
  QMessageBox::information(this, windowTitle(), FromCp932(text));
}

void DownloadWindow::Label(std::string_view text) { progress_label_->setText(FromCp932(text)); }

void DownloadWindow::DownloadBar(int position, int maximum) {
  // Clamping the maximum to 1 keeps the range non-empty. With maximum 0 the bar gets 0..1 at value
  // 0. A position of 150 against a maximum of 100 shows as 100.
  download_bar_->setRange(0, std::max(maximum, 1));
  download_bar_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

void DownloadWindow::ReadBar(int position, int maximum) {
  read_bar_->setRange(0, std::max(maximum, 1));
  read_bar_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

void DownloadWindow::ClearList() { list_->clear(); }

void DownloadWindow::AddListLine(std::string_view line) {
  list_->addItem(FromCp932(line));
  list_->scrollToBottom();
}

void DownloadWindow::ShowLastTime(std::string_view text) {
  last_time_->setText(FromCp932(text));
  // The picker moves only when the text parses as a '/'-separated date and time. Otherwise the
  // label takes the text and the picker keeps its date.
  if (const std::optional<JapanTime> t = ParseDateTimeText(text, '/', false))
    picker_->setDateTime(ToPicker(*t));
}

void DownloadWindow::ProcessMessages() { QApplication::processEvents(); }

void DownloadWindow::WaitForTick() {
  // The status timer's interval, with the window's events (the cancel button) running.
  QEventLoop loop;
  // The single shot quits the loop after 10 ms. Until then, pending events run, including the
  // cancel click, whose question box opens inside this loop.
  QTimer::singleShot(kStatusTimerMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace torvane::app
