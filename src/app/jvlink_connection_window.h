// The JV-Link of the window: the one it starts with (the command line's --jvlink, --token-file and
// --service, else the settings, else the automatic choice; acquire/jv_link_connection.h), how it
// is named to the user, and the settings window "JV-Link接続設定" (ｵﾌﾟｼｮﾝ menu), which stores the
// choice in the settings file's section "JVLink" for the next start.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "acquire/jv_link_connection.h"
#include "shell/settings_file.h"

namespace torvane::app {

// The command line's part of the choice; empty texts: not given.
struct WindowJvLinkOptions {
  QString jvlink;      // --jvlink: "auto", "emulated", "com" or "tcp://HOST:PORT"
  QString token_file;  // --token-file
  QString service;     // --service
};

// The JV-Link the window starts with. A bad option is the caller's to report (null with `error`
// set: the program does not start). A malformed setting or a choice that cannot be made (an
// unreadable token file, the control missing) adds a message to `messages` for the user, and the
// window then starts on the automatic choice. Nothing is called on the JV-Link.
std::unique_ptr<JvLinkConnection> OpenWindowJvLink(const WindowJvLinkOptions& options,
                                                   const std::filesystem::path& app_dir,
                                                   Clock& host_clock, QStringList* messages,
                                                   QString* error);

// What the main window knows of its JV-Link: its name for the user ("ブリッジ 127.0.0.1:7370"),
// the emulated service's folder, and the bridge's or control's last error (added to a failed
// JVInit's message; empty when there is none).
struct JvLinkInUse {
  QString name;
  QString service_folder;
  std::function<std::string()> last_error;
};
JvLinkInUse DescribeJvLink(JvLinkConnection& connection);

// "JV-Link接続設定": the choice 自動 / このPCのJV-Link (Windows only) / ブリッジ (address
// "ホスト:ポート" and token file) / エミュレータ, read from and written to the settings, with the
// JV-Link in use on the top line. OK checks the address and the token file (a message, nothing
// written, the window stays open), stores the choice and says it applies from the next start.
class JvLinkConnectionWindow final : public QDialog {
  Q_OBJECT

 public:
  JvLinkConnectionWindow(SettingsFile& settings, const JvLinkInUse& in_use,
                         QWidget* parent = nullptr);

  // The choice as the window holds it; nullopt with the reason (for the user) when the bridge's
  // address or its token file is not usable.
  std::optional<JvLinkChoice> Choice(QString* problem) const;
  void accept() override;

 private:
  void ChooseTokenFile();
  void UpdateEnabled();

  SettingsFile& settings_;
  QButtonGroup* choices_ = nullptr;
  QRadioButton* automatic_ = nullptr;  // AutoRadio
  QRadioButton* control_ = nullptr;    // ControlRadio
  QRadioButton* bridge_ = nullptr;     // BridgeRadio
  QRadioButton* emulated_ = nullptr;   // EmulatedRadio
  QLineEdit* address_ = nullptr;       // AddressEdit
  QLineEdit* token_file_ = nullptr;    // TokenFileEdit
  QPushButton* browse_ = nullptr;      // 参照...
};

}  // namespace torvane::app
