/*
 * Shows the first-start panel when the application folder has no day data. It offers three ways
 * in: the download action, choosing another folder and restarting the program there, or building a
 * demo day with external tools. The demo runs its tool steps one after another on a single
 * QProcess, under a window-modal progress dialog and a wait cursor. StepFinished either starts the
 * next step or ends the run. EndDemo puts step_ back to -1, clears the steps and tears down the
 * process and dialog.
 */
#include "app/start_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"

namespace torvane::app {
namespace {

QString ToQString(const std::filesystem::path& path) {
  // Utf8Path yields UTF-8 bytes, which fromStdString reads as UTF-8, so non-ASCII folder names
  // survive.
  return QString::fromStdString(Utf8Path(path));
}

}  // namespace

std::vector<ToolStep> DemoSteps(const std::filesystem::path& app_dir) {
  const QString app = ToQString(app_dir);
  const QString service = ToQString(app_dir / "service");
  std::vector<ToolStep> steps;
  // The generating step is skipped when the simulated service's schedule file already exists, so a
  // second demo reuses that service. The two torvane-cli steps are always added, the download
  // before the autorun.
  if (!std::filesystem::exists(app_dir / "service" / "realtime" / "schedule.txt"))
    steps.push_back({"torvane-sim",
                     {"generate", "--service", service, "--from", "2026-06-06", "--to",
                      "2026-06-07", "--seed", "20260606", "-q"},
                     Tr("模擬サービス（2026年06月06日・07日の週末）を作っています…")});
  steps.push_back({"torvane-cli",
                   {"--app-dir", app, "download", "--service", service, "--clock",
                    "2026-06-05 20:00", "--from", "2026/06/01 00:00:00"},
                   Tr("金曜夜：週の出馬表を取得しています…")});
  steps.push_back({"torvane-cli",
                   {"--app-dir", app, "autorun", "--service", service, "--clock",
                    "2026-06-06 09:30", "--day", Tr(kDemoDayEntry), "--until", "17:00"},
                   Tr("開催日 9:30～17:00：オッズ2回と結果を取得しています…")});
  return steps;
}

// A tool beside the executable wins over one on PATH; an empty result means neither was found.
QString FindTool(const QString& name) {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  const QFileInfo info(beside);
  if (info.isFile() && info.isExecutable()) return beside;
  return QStandardPaths::findExecutable(name);
}

StartPanel::StartPanel(std::filesystem::path app_dir, Actions actions, QWidget* parent)
    : QWidget(parent), app_dir_(std::move(app_dir)), actions_(std::move(actions)) {
  setObjectName("StartPanel");
  auto* outer = new QVBoxLayout(this);
  first_start_ = new QWidget(this);
  first_start_->setObjectName("FirstStart");
  auto* layout = new QVBoxLayout(first_start_);
  auto* title = new QLabel(Tr("開催日のデータがまだありません"), first_start_);
  QFont title_font = title->font();
  title_font.setPixelSize(20);
  title_font.setBold(true);
  title->setFont(title_font);
  layout->addWidget(title);
  text_ = new QLabel(first_start_);
  text_->setObjectName("FirstStartText");
  // Plain text shows folder names literally, and being selectable lets the user copy the path.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setText(Tr("アプリケーションフォルダ %1 の Data フォルダに、開催日のデータファイルが"
                    "ありません。次のどれかで始めてください。")
                     .arg(QDir::toNativeSeparators(ToQString(app_dir_))));
  layout->addWidget(text_);

  auto* ways = new QGridLayout;
  ways->setColumnStretch(1, 1);
  ways->setHorizontalSpacing(12);
  // Each row is a top-aligned button in column 0 and a wrapping label in column 1, and column 1
  // takes the extra width.
  auto add_way = [&](int row, const char* object, const char* caption, const char* text,
                     auto slot) {
    auto* button = new QPushButton(Tr(caption), first_start_);
    button->setObjectName(object);
    connect(button, &QPushButton::clicked, this, slot);
    auto* label = new QLabel(Tr(text), first_start_);
    label->setWordWrap(true);
    ways->addWidget(button, row, 0, Qt::AlignTop);
    ways->addWidget(label, row, 1, Qt::AlignTop);
  };
  add_way(0, "FirstStartDownload", "JVデータ取得",
          "JV-Link（または別のPCの torvane-bridge）から出馬表・オッズ・結果を取得します。"
          "接続先は「ｵﾌﾟｼｮﾝ → JV-Link接続設定」で選べます。",
          [this] {
            // The download action may be empty, in which case the button does nothing.
            if (actions_.download) actions_.download();
          });
  add_way(1, "FirstStartFolder", "フォルダを選ぶ…",
          "開催日のデータが入った Data フォルダのあるフォルダ（Windows版のフォルダもそのまま"
          "使えます）を選び、そのフォルダでプログラムを開き直します。",
          [this] { ChooseFolder(); });
  add_way(2, "FirstStartDemo", "デモの開催日を作る",
          "模擬の JRA-VAN サービス（torvane-sim）から 2026年06月06日 の開催日を作り、"
          "読み込みます（./run のデモと同じ日です）。",
          [this] { MakeDemo(); });
  layout->addLayout(ways);
  layout->addStretch(1);
  outer->addWidget(first_start_);
  // The panel starts hidden; SetFolderEmpty shows it.
  first_start_->hide();
}

void StartPanel::SetFolderEmpty(bool empty) { first_start_->setVisible(empty); }

// isVisibleTo judges visibility relative to this panel, so the text is returned even when the
// window itself is not shown. Otherwise the result is empty.
QString StartPanel::Text() const { return first_start_->isVisibleTo(this) ? text_->text() : ""; }

void StartPanel::Tell(const QString& text) {
  QApplication::beep();
  QMessageBox::information(this, window()->windowTitle(), text);
}

void StartPanel::ChooseFolder() {
  QString folder = QFileDialog::getExistingDirectory(
      this, Tr("Data フォルダのあるフォルダを選んでください"), QDir::homePath());
  if (folder.isEmpty()) return;
  // The Data folder itself stands for the folder that holds it.
  if (QFileInfo(folder).fileName().compare("Data", Qt::CaseInsensitive) == 0)
    folder = QFileInfo(folder).absolutePath();
  const std::filesystem::path chosen = PathFromUtf8(folder.toStdString());
  if (!std::filesystem::is_directory(DataDir(chosen))) {
    Tell(Tr("選んだフォルダに Data フォルダがありません：%1")
             .arg(QDir::toNativeSeparators(folder)));
    return;
  }
  // The program is started again with --app-dir and this window closes. If the start fails, the
  // window stays open.
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {"--app-dir", folder})) {
    Tell(Tr("プログラムを開き直せませんでした：%1").arg(QCoreApplication::applicationFilePath()));
    return;
  }
  window()->close();
}

bool StartPanel::MakeDemo() {
  // A second request during a run counts as success without starting anything.
  if (MakingDemo()) return true;
  steps_ = DemoSteps(app_dir_);
  // Every tool is resolved before anything runs. A missing tool aborts with no step started and
  // steps_ cleared.
  for (ToolStep& step : steps_) {
    const QString found = FindTool(step.tool);
    if (found.isEmpty()) {
      Tell(Tr("%1 が見つかりません（このプログラムと同じフォルダにも PATH にもありません）。")
               .arg(step.tool));
      steps_.clear();
      return false;
    }
    step.tool = found;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_ = new QProgressDialog(this);
  progress_->setWindowTitle(Tr("デモの開催日を作成中"));
  // There is no cancel button, so a run ends only by finishing or failing.
  progress_->setCancelButton(nullptr);
  progress_->setRange(0, static_cast<int>(steps_.size()));
  progress_->setMinimumDuration(0);
  progress_->setWindowModality(Qt::WindowModal);
  progress_->show();
  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  connect(process_, &QProcess::finished, this, &StartPanel::StepFinished);
  // A process that fails to start does not emit finished. That case is routed into StepFinished as
  // a crash, so the run ends with a message.
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) StepFinished(-1, QProcess::CrashExit);
  });
  step_ = 0;
  RunStep();
  return true;
}

void StartPanel::RunStep() {
  const ToolStep& step = steps_[static_cast<size_t>(step_)];
  progress_->setLabelText(step.caption);
  progress_->setValue(step_);
  // Standard output is discarded; standard error is kept apart so a failure can show it.
  process_->setStandardOutputFile(QProcess::nullDevice());  // the tools' progress lines
  process_->start(step.tool, step.arguments);
}

void StartPanel::StepFinished(int exit_code, QProcess::ExitStatus status) {
  // Ignores signals that arrive after EndDemo.
  if (!MakingDemo()) return;
  if (status != QProcess::NormalExit || exit_code != 0) {
    // The failed step is copied because EndDemo clears steps_ before the message is built.
    const ToolStep failed = steps_[static_cast<size_t>(step_)];
    QString detail = QString::fromUtf8(process_->readAllStandardError()).trimmed();
    // When stderr is empty, QProcess's error string is used instead, as for a tool that failed to
    // start.
    if (detail.isEmpty()) detail = process_->errorString();
    EndDemo();
    Tell(Tr("デモの開催日を作れませんでした（%1）。\n%2")
             .arg(QFileInfo(failed.tool).fileName(), detail));
    return;
  }
  // With three steps, finishing step 0 or 1 runs the next one; finishing step 2 makes step_ 3 and
  // ends the run.
  if (++step_ < static_cast<int>(steps_.size())) {
    RunStep();
    return;
  }
  EndDemo();
  if (actions_.demo_made) actions_.demo_made();
}

void StartPanel::EndDemo() {
  step_ = -1;
  steps_.clear();
  // deleteLater rather than delete, because EndDemo runs inside the process's own signal handlers.
  process_->deleteLater();
  process_ = nullptr;
  progress_->deleteLater();
  progress_ = nullptr;
  // Balances the single setOverrideCursor made in MakeDemo for this run.
  QApplication::restoreOverrideCursor();
}

}  // namespace torvane::app
