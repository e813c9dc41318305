/*
 * Decides which JV-Link connection the main window uses, shows it by name, and edits the stored
 * choice. OpenWindowJvLink takes the command-line options first, then the settings file, and opens
 * a JvLinkConnection. When that connection reports a problem, it falls back to the automatic
 * choice and finally to the emulator, collecting messages on the way. JvLinkConnectionWindow loads
 * the stored choice into radio buttons; accept validates it through Choice and writes it to the
 * settings file, taking effect at the next start.
 */
#include "app/jvlink_connection_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <system_error>

#include "app/qt_text.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"

namespace torvane::app {
namespace {

bool ChosenOnTheCommandLine(const JvLinkChoiceSources& sources, const JvLinkChoice& choice) {
  // True only when a command-line choice exists and the resolved choice has its kind, i.e. the
  // command line decided.
  return sources.option && sources.option->kind == choice.kind;
}

// The bridge's address as the user writes it, without "tcp://".
QString AddressText(const JvLinkChoice& choice) {
  return QString::fromStdString(JvLinkChoiceText(choice)).mid(6);
}

QString StartsOnTheAutomaticChoice(JvLinkConnection& connection) {
  return Tr("JV-Link は自動の選択（%1）で起動します。").arg(DescribeJvLink(connection).name);
}

}  // namespace

// Returns nullptr only after writing *error, for option mistakes the user must correct. Otherwise
// it always returns a connection. messages and error are dereferenced without checks.
std::unique_ptr<JvLinkConnection> OpenWindowJvLink(const WindowJvLinkOptions& options,
                                                   const std::filesystem::path& app_dir,
                                                   Clock& host_clock, QStringList* messages,
                                                   QString* error) {
  JvLinkChoiceSources sources;
  bool setting_malformed = false;
  // Precedence: --jvlink, then --service alone (meaning the emulator), then the settings file; the
  // settings are read only when neither option is given.
  if (!options.jvlink.isEmpty()) {
    sources.option = ParseJvLinkChoice(options.jvlink.toStdString());
    if (!sources.option) {
      *error = Tr("--jvlink は auto、emulated、com、tcp://ホスト:ポート のいずれかで指定してくださ"
                  "い: ") + options.jvlink;
      return nullptr;
    }
    const JvLinkKind kind = sources.option->kind;
    // --service may go with an automatic or emulated --jvlink, but not with the control or a
    // bridge.
    if ((kind == JvLinkKind::kControl || kind == JvLinkKind::kBridge) && !options.service.isEmpty()) {
      *error = Tr("--service と --jvlink は一緒に指定できません。");
      return nullptr;
    }
  } else if (!options.service.isEmpty()) {
    sources.option = JvLinkChoice{JvLinkKind::kEmulated, {}, {}};
  } else {
    const SettingsFile settings(SettingsFilePath(app_dir));
    sources.setting = ReadJvLinkSetting(settings);
    // An unparsable setting is reported now and, if the connection then opens, followed by the
    // notice that the automatic choice is in use.
    setting_malformed = !sources.setting;
    if (setting_malformed)
      *messages << FromCp932(MalformedConnectionSettingMessage(Read(settings, kJvLinkConnection)));
  }
  const std::filesystem::path given_service =
      GivenServiceFolder(PathFromUtf8(options.service.toStdString()));
  NoteServiceFolders(sources, given_service, app_dir);
  const std::filesystem::path service_folder = EmulatedServiceFolder(given_service, app_dir);

  JvLinkChoice choice = ResolveJvLinkChoice(sources);
  // The kind check runs after resolution, so a bridge chosen in the settings file also accepts
  // --token-file.
  if (!options.token_file.isEmpty()) {
    if (choice.kind != JvLinkKind::kBridge) {
      *error = Tr("--token-file は --jvlink と一緒に指定してください。");
      return nullptr;
    }
    choice.token_file = PathFromUtf8(options.token_file.toStdString());
  }
  auto connection = std::make_unique<JvLinkConnection>(choice, service_folder, host_clock);
  // Taken before the switch, while sources still hold the option; the fallback below clears them.
  const bool by_option = ChosenOnTheCommandLine(sources, choice);
  switch (connection->problem()) {
    case JvLinkConnection::Problem::kNone:
      if (setting_malformed) *messages << StartsOnTheAutomaticChoice(*connection);
      return connection;
    case JvLinkConnection::Problem::kTokenFileUnreadable:
      // An unreadable token file is fatal only when it was given on the command line. One named in
      // the settings only adds a message and falls back.
      if (!options.token_file.isEmpty()) {
        *error = Tr("--token-file を読めません: ") + options.token_file;
        return nullptr;
      }
      *messages << FromCp932(UnreadableTokenFileSettingMessage(choice.token_file));
      break;
    case JvLinkConnection::Problem::kControlNotOnThisSystem:
      if (by_option) {
        *error = Tr("--jvlink com は Windows でのみ使えます。");
        return nullptr;
      }
      *messages << Tr("設定ファイル torvane.ini の [JVLink] Connection の com は Windows でのみ使え"
                      "ます。");
      break;
    case JvLinkConnection::Problem::kControlUnavailable:
      *messages << Tr("JV-Link を使えません: ") + QString::fromStdString(connection->last_error());
      break;
  }
  // The choice could not be made: the automatic choice, never the control that just failed.
  sources.option.reset();
  sources.setting.reset();
  JvLinkChoice fallback = ResolveJvLinkChoice(sources);
  // If the automatic choice would pick the control again right after the control failed, the
  // emulator is used instead.
  if (fallback.kind == JvLinkKind::kControl && choice.kind == JvLinkKind::kControl)
    fallback.kind = JvLinkKind::kEmulated;
  // The failed connection is released before its replacement is built, so two connections never
  // exist at once.
  connection.reset();
  connection = std::make_unique<JvLinkConnection>(fallback, service_folder, host_clock);
  // Last resort: the emulator, which is used whatever problem it reports.
  if (connection->problem() != JvLinkConnection::Problem::kNone)
    connection = std::make_unique<JvLinkConnection>(JvLinkChoice{JvLinkKind::kEmulated, {}, {}},
                                                    service_folder, host_clock);
  *messages << StartsOnTheAutomaticChoice(*connection);
  return connection;
}

// The automatic kind is named as the emulator with its service folder, the same as the emulated
// kind.
JvLinkInUse DescribeJvLink(JvLinkConnection& connection) {
  JvLinkInUse in_use;
  in_use.service_folder = QString::fromStdString(Utf8Path(connection.service_folder()));
  switch (connection.choice().kind) {
    case JvLinkKind::kAutomatic:
    case JvLinkKind::kEmulated:
      in_use.name = Tr("エミュレータ（%1）").arg(in_use.service_folder);
      break;
    case JvLinkKind::kControl:
      in_use.name = Tr("このPCのJV-Link");
      break;
    case JvLinkKind::kBridge:
      in_use.name = Tr("ブリッジ %1").arg(AddressText(connection.choice()));
      break;
  }
  // Captures the connection by reference, so in_use.last_error may be called only while that
  // connection lives.
  in_use.last_error = [&connection] { return connection.last_error(); };
  return in_use;
}

JvLinkConnectionWindow::JvLinkConnectionWindow(SettingsFile& settings, const JvLinkInUse& in_use,
                                               QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(Tr("JV-Link接続設定"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* in_use_label = new QLabel(Tr("使用中: ") + in_use.name, this);
  in_use_label->setObjectName(QStringLiteral("InUseLabel"));
  in_use_label->setWordWrap(true);
  layout->addWidget(in_use_label);

  auto* group = new QGroupBox(Tr("使用するJV-Link"), this);
  auto* grid = new QGridLayout(group);
  // The button group makes the four radios mutually exclusive.
  choices_ = new QButtonGroup(this);
  auto radio = [&](const char* caption, const char* name) {
    auto* button = new QRadioButton(Tr(caption), group);
    button->setObjectName(QString::fromLatin1(name));
    choices_->addButton(button);
    return button;
  };
  automatic_ = radio("自動", "AutoRadio");
  control_ = radio("このPCのJV-Link", "ControlRadio");
  bridge_ = radio("ブリッジ", "BridgeRadio");
  emulated_ = radio("エミュレータ（サービスフォルダ）", "EmulatedRadio");
#ifndef _WIN32
  // The control radio cannot be chosen off Windows, matching the open-time problem reported there.
  control_->setEnabled(false);
#endif
  // Column 0 holds the radios, spanning all columns. Columns 1–2 hold each radio's details,
  // indented by column 0's 16 px minimum width.
  grid->addWidget(automatic_, 0, 0, 1, 3);
  auto* automatic_text = new QLabel(
      Tr("サービスフォルダがあればエミュレータ、なければこのPCのJV-Link（登録されているとき）"), group);
  automatic_text->setWordWrap(true);
  grid->addWidget(automatic_text, 1, 1, 1, 2);
  grid->addWidget(control_, 2, 0, 1, 3);
  grid->addWidget(bridge_, 3, 0, 1, 3);
  grid->addWidget(new QLabel(Tr("アドレス"), group), 4, 1);
  address_ = new QLineEdit(group);
  address_->setObjectName(QStringLiteral("AddressEdit"));
  address_->setPlaceholderText(Tr("ホスト:ポート"));
  grid->addWidget(address_, 4, 2);
  grid->addWidget(new QLabel(Tr("トークンファイル"), group), 5, 1);
  auto* token_row = new QHBoxLayout;
  token_file_ = new QLineEdit(group);
  token_file_->setObjectName(QStringLiteral("TokenFileEdit"));
  browse_ = new QPushButton(Tr("参照..."), group);
  token_row->addWidget(token_file_, 1);
  token_row->addWidget(browse_);
  grid->addLayout(token_row, 5, 2);
  grid->addWidget(emulated_, 6, 0, 1, 3);
  auto* folder = new QLabel(in_use.service_folder, group);
  folder->setObjectName(QStringLiteral("ServiceFolderLabel"));
  folder->setWordWrap(true);
  grid->addWidget(folder, 7, 1, 1, 2);
  grid->setColumnMinimumWidth(0, 16);
  grid->setColumnStretch(2, 1);
  layout->addWidget(group);

  // The stored choice; a malformed one shows as 自動 (the program runs on the automatic choice).
  const std::optional<JvLinkChoice> stored = ReadJvLinkSetting(settings_);
  // A malformed or missing setting shows as automatic.
  const JvLinkKind kind = stored ? stored->kind : JvLinkKind::kAutomatic;
  switch (kind) {
    case JvLinkKind::kAutomatic: automatic_->setChecked(true); break;
    case JvLinkKind::kControl: control_->setChecked(true); break;
    case JvLinkKind::kBridge:
      bridge_->setChecked(true);
      // Only a stored bridge fills the address field. The token file below is loaded whatever the
      // kind.
      address_->setText(AddressText(*stored));
      break;
    case JvLinkKind::kEmulated: emulated_->setChecked(true); break;
  }
  token_file_->setText(FromCp932(Read(settings_, kJvLinkTokenFile)));
  // buttonToggled fires for both the unchecked and the checked button; UpdateEnabled reads the
  // current state, so either call gives the same result.
  connect(choices_, &QButtonGroup::buttonToggled, this, [this] { UpdateEnabled(); });
  connect(browse_, &QPushButton::clicked, this, &JvLinkConnectionWindow::ChooseTokenFile);
  // Called once so the fields match the stored choice before any toggle.
  UpdateEnabled();

  auto* note = new QLabel(Tr("変更は次回の起動から有効になります。"), this);
  layout->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void JvLinkConnectionWindow::UpdateEnabled() {
  const bool bridge = bridge_->isChecked();
  address_->setEnabled(bridge);
  token_file_->setEnabled(bridge);
  browse_->setEnabled(bridge);
}

void JvLinkConnectionWindow::ChooseTokenFile() {
  const QString file =
      QFileDialog::getOpenFileName(this, Tr("トークンファイル"), token_file_->text());
  // An empty result means the file dialog was cancelled, and the current text is kept.
  if (!file.isEmpty()) token_file_->setText(file);
}

std::optional<JvLinkChoice> JvLinkConnectionWindow::Choice(QString* problem) const {
  JvLinkChoice choice;
  if (control_->isChecked()) choice.kind = JvLinkKind::kControl;
  if (emulated_->isChecked()) choice.kind = JvLinkKind::kEmulated;
  // With automatic checked, the choice keeps JvLinkChoice's default kind. Control and emulated
  // need no further fields.
  if (!bridge_->isChecked()) return choice;

  QString address = address_->text().trimmed();
  if (address.startsWith(QStringLiteral("tcp://"))) address = address.mid(6);
  std::optional<BridgeAddress> parsed = ParseBridgeUrl("tcp://" + address.toStdString());
  if (!parsed) {
    *problem = Tr("ブリッジのアドレスは ホスト:ポート の形で指定してください（例: "
                  "192.168.1.10:7370、IPv6 は [::1]:7370）: ") + address_->text();
    return std::nullopt;
  }
  choice.kind = JvLinkKind::kBridge;
  choice.bridge = std::move(*parsed);
  const QString token_file = token_file_->text().trimmed();
  // An empty token field means no token file. A non-empty one must be readable before the choice
  // is accepted.
  if (!token_file.isEmpty()) {
    choice.token_file = PathFromUtf8(token_file.toStdString());
    if (!ReadTokenFile(choice.token_file)) {
      *problem = Tr("トークンファイルを読めません（1行目がトークンのファイルを指定してください）: ") +
                 token_file;
      return std::nullopt;
    }
  }
  return choice;
}

void JvLinkConnectionWindow::accept() {
  QString problem;
  // The setting is written only when Choice succeeded. A write failure replaces the empty problem
  // text.
  const std::optional<JvLinkChoice> choice = Choice(&problem);
  std::string error;
  if (choice && !WriteJvLinkSetting(settings_, *choice, &error))
    problem = Tr("設定を保存できません: ") + QString::fromStdString(error);
  // On any problem the dialog beeps, warns and stays open so the user can correct the fields.
  if (!problem.isEmpty()) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), problem);
    return;
  }
  QMessageBox::information(this, windowTitle(), Tr("次回の起動から有効になります。"));
  // Only the base accept closes the dialog, and only after a successful write.
  QDialog::accept();
}

}  // namespace torvane::app
