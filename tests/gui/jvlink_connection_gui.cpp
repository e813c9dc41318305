// The window's JV-Link: the settings window "JV-Link接続設定" stores a bridge's address and token
// file and refuses a bad address or token file without writing; the window started with a bridge
// setting talks to the bridge (a torvane-bridge on loopback serves its download; with nobody
// listening JVInit and the download report the bridge's error although the application folder has
// a service the emulator could play); the command line wins over the setting; a malformed setting
// is told and the window runs on the automatic choice.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>
#include <chrono>

#include "acquire/jv_link_connection.h"
#include "app/acquisition_download_window.h"
#include "app/jvlink_connection_window.h"
#include "app/qt_text.h"
#include "gui/gui_support.h"
#include "racing/cp932.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"
#include "support/temp_dir.h"
#include "support/unused_port.h"

using namespace torvane;
using namespace torvane::app;
namespace fs = std::filesystem;

namespace {

// Every caption and message this file compares with a widget's text is a UTF-8 literal, so each
// comparison goes through this conversion rather than the Latin-1 one used for object names.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Finds a widget by its object name; it returns null when no child of that type has the name, and
// the tests call through the result directly, so renaming an object in the window breaks these
// tests.
template <typename W>
W* Child(QWidget& parent, const char* name) {
  return parent.findChild<W*>(QString::fromLatin1(name));
}

// A generated Saturday, 6 June 2026, as a service folder.
void GenerateSaturday(const fs::path& folder) {
  // The generated span is a single day: from and to are both 6 June 2026, the day the download
  // tests expect as a Data file.
  sim::SimOptions simulated;
  simulated.from = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::June / 6};
  simulated.to = simulated.from;
  std::string error;
  // On failure this records the generator's error text and returns from this helper.
  QVERIFY2(sim::GenerateService(simulated, folder, &error), error.c_str());
}

// The main window of an application folder on the JV-Link OpenWindowJvLink chooses, the clock
// standing at the Friday evening before the meeting.
struct ChosenWindow {
  // Members are built in declaration order, so the clock, messages and error exist before
  // OpenWindowJvLink writes to them, and the connection exists before the controller and window
  // take its clock and link; reordering the fields below would hand them unbuilt objects. Empty
  // options leave the choice to the settings file in app_dir.
  explicit ChosenWindow(const fs::path& app_dir)
      : clock(JapanTime{2026, 6, 5, 20, 0, 0}, 0.0),
        connection(OpenWindowJvLink({}, app_dir, clock, &messages, &error)),
        controller(StartUp(app_dir, connection->clock(), registry), connection->clock()),
        window(controller, connection->link(), connection->clock()) {
    // The window gets the description of whatever connection was chosen, bridge or emulator.
    window.SetJvLinkInUse(DescribeJvLink(*connection));
  }
  // The open result of "JVデータ取得" run to its end.
  int Download() {
    // Stays 1 when no DownloadWindow is the active modal widget at the time the queued call runs.
    int open_result = 1;
    // The zero-delay timer fires inside the modal loop that Run opens; the lambda starts the
    // download, reads the outcome right after StartDownload returns and accepts the window so Run
    // can return. It captures open_result by reference, which holds only because it runs before
    // Run returns.
    QTimer::singleShot(0, [&] {
      auto* download = qobject_cast<DownloadWindow*>(QApplication::activeModalWidget());
      if (!download) return;
      download->StartDownload();
      open_result = download->last_outcome().open_result;
      download->accept();
    });
    window.Run(U("JVデータ取得"));
    return open_result;
  }
  // The order of these fields is the construction order the constructor relies on.
  VirtualClock clock;
  QStringList messages;
  QString error;
  std::unique_ptr<JvLinkConnection> connection;
  NoRegistry registry;
  RaceDayController controller;
  MainWindow window;
};

// Passed to the settings window as the connection in use; only its name is shown, prefixed by
// "使用中: ".
const JvLinkInUse kInUse{U("ブリッジ 10.0.0.1:7370"), U("/srv/service"), {}};
// Written into a token file; the settings window must never show it in any label or edit.
const std::string kToken = "secret-token-of-the-gui-test-0123456789";

}  // namespace

class JvLinkConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  void SettingsWindowStoresABridge() {
    test::TempDir dir;
    SettingsFile settings(SettingsFilePath(dir.path()));
    const fs::path token_file = dir.path() / "token.txt";
    // The token file holds the token on its first line; the setting stores the file's path, never
    // the token.
    QVERIFY(WriteFileAtomic(token_file, kToken + "\r\n"));
    const QString token_name = QString::fromStdString(Utf8Path(token_file));

    JvLinkConnectionWindow window(settings, kInUse);
    QCOMPARE(Child<QLabel>(window, "InUseLabel")->text(), U("使用中: ブリッジ 10.0.0.1:7370"));
    QVERIFY(Child<QRadioButton>(window, "AutoRadio")->isChecked());
    QVERIFY(!Child<QLineEdit>(window, "AddressEdit")->isEnabled());
#ifndef _WIN32
    // The control choice is only offered on Windows.
    QVERIFY(!Child<QRadioButton>(window, "ControlRadio")->isEnabled());
#endif
    Child<QRadioButton>(window, "BridgeRadio")->setChecked(true);
    QVERIFY(Child<QLineEdit>(window, "AddressEdit")->isEnabled());
    Child<QLineEdit>(window, "AddressEdit")->setText(U(" 192.168.1.10:7370 "));
    Child<QLineEdit>(window, "TokenFileEdit")->setText(token_name);
    test::BoxAnswerer boxes;
    // accept checks the fields before closing; on success one box says the change applies from the
    // next start.
    window.accept();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(boxes.Take(), QStringList{U("次回の起動から有効になります。")});
    QVERIFY(Read(settings, kJvLinkConnection) == "tcp://192.168.1.10:7370");
    // The path is stored in CP932, the settings file's encoding.
    QVERIFY(Read(settings, kJvLinkTokenFile) == Utf8ToCp932Lossy(Utf8Path(token_file)));

    // Opened again it shows the stored choice; no text of the window holds the token.
    JvLinkConnectionWindow again(settings, kInUse);
    QVERIFY(Child<QRadioButton>(again, "BridgeRadio")->isChecked());
    QCOMPARE(Child<QLineEdit>(again, "AddressEdit")->text(), U("192.168.1.10:7370"));
    QCOMPARE(Child<QLineEdit>(again, "TokenFileEdit")->text(), token_name);
    const QString token = QString::fromStdString(kToken);
    for (QLabel* label : again.findChildren<QLabel*>()) QVERIFY(!label->text().contains(token));
    for (QLineEdit* edit : again.findChildren<QLineEdit*>()) QVERIFY(!edit->text().contains(token));
  }

  void SettingsWindowRefusesABadAddressOrTokenFileWithoutWriting() {
    test::TempDir dir;
    SettingsFile settings(SettingsFilePath(dir.path()));
    // The file is written first so that each refused accept can be checked to leave it byte for
    // byte unchanged.
    QVERIFY(WriteFileAtomic(settings.path(), "[JVLink]\r\nConnection=emulated\r\n"));
    // The first line is blank; the text on the second line does not make the file usable as a
    // token file.
    QVERIFY(WriteFileAtomic(dir.path() / "blank.txt", "  \r\ntoken on the second line\r\n"));
    const QString missing = QString::fromStdString(Utf8Path(dir.path() / "missing.txt"));
    const QString blank = QString::fromStdString(Utf8Path(dir.path() / "blank.txt"));
    const struct {
      QString address;
      QString token_file;
      QString message;  // the start of the message shown
    } cases[] = {
        {U(""), U(""), U("ブリッジのアドレスは ホスト:ポート の形で")},
        {U("192.168.1.10"), U(""), U("ブリッジのアドレスは ホスト:ポート の形で")},
        {U("192.168.1.10:70000"), U(""), U("ブリッジのアドレスは ホスト:ポート の形で")},
        {U("::1:7370"), U(""), U("ブリッジのアドレスは ホスト:ポート の形で")},
        {U("udp://192.168.1.10:7370"), U(""), U("ブリッジのアドレスは ホスト:ポート の形で")},
        {U("192.168.1.10:7370"), missing, U("トークンファイルを読めません")},
        {U("192.168.1.10:7370"), blank, U("トークンファイルを読めません")},
    };
    for (const auto& c : cases) {
      JvLinkConnectionWindow window(settings, kInUse);
      // The stored emulated setting selects the emulated choice when the window opens.
      QVERIFY(Child<QRadioButton>(window, "EmulatedRadio")->isChecked());
      Child<QRadioButton>(window, "BridgeRadio")->setChecked(true);
      Child<QLineEdit>(window, "AddressEdit")->setText(c.address);
      Child<QLineEdit>(window, "TokenFileEdit")->setText(c.token_file);
      test::BoxAnswerer boxes;
      window.accept();
      // A refused accept keeps the dialog open; the address is printed to identify the failing
      // case.
      QVERIFY2(window.result() != QDialog::Accepted, qPrintable(c.address));
      const QStringList texts = boxes.Take();
      QCOMPARE(texts.size(), 1);
      QVERIFY2(texts.front().startsWith(c.message), qPrintable(texts.front()));
      QVERIFY(ReadFileBytes(settings.path()) == "[JVLink]\r\nConnection=emulated\r\n");
    }
  }

  void WindowStartedWithABridgeSettingUsesTheBridge() {
    test::TempDir dir;
    const fs::path app_dir = dir.path() / "app";
    const fs::path saturday = dir.path() / "bridge-service";
    GenerateSaturday(saturday);
    // Unset so that a service folder from the environment cannot take the place of the bridge.
    qunsetenv("TORVANE_SERVICE_DIR");
    QProcess bridge;
    bridge.setStandardErrorFile(QProcess::nullDevice());  // its log of connections
    // Port 0 lets the system pick a free port; the bridge's clock is the same Friday 20:00 as
    // ChosenWindow's.
    bridge.start(QString::fromUtf8(TORVANE_BRIDGE_PATH),
                 {U("--listen"), U("127.0.0.1:0"), U("--service"),
                  QString::fromStdString(Utf8Path(saturday)), U("--clock"), U("2026-06-05 20:00"),
                  U("--speed"), U("0")});
    QVERIFY(bridge.waitForStarted(10'000));
    QByteArray line;
    while (!line.contains('\n') && bridge.waitForReadyRead(10'000)) line += bridge.readAll();
    QVERIFY2(line.startsWith("listening on 127.0.0.1:"), line.constData());
    const std::string url = "tcp://" + line.mid(13).trimmed().toStdString();
    fs::create_directories(app_dir);
    QVERIFY(WriteFileAtomic(SettingsFilePath(app_dir), "[JVLink]\r\nConnection=" + url + "\r\n"));

    {
      // No service folder here: only the bridge has the meeting.
      ChosenWindow w(app_dir);
      QVERIFY(w.messages.isEmpty());
      QVERIFY(w.connection->choice().kind == JvLinkKind::kBridge);
      // With a bridge the connection supplies its own clock, the one ChosenWindow built.
      QVERIFY(&w.connection->clock() == &w.clock);
      test::BoxAnswerer boxes;
      w.window.show();
      // An empty list means JVInit raised no message box when the window was shown.
      QCOMPARE(boxes.Take(), QStringList{});  // JVInit through the bridge went well
      QCOMPARE(w.Download(), jv::kOk);
      QVERIFY(fs::exists(app_dir / "Data" / PathFromUtf8("2026年06月06日.jvRA")));
      QVERIFY(w.window.DayListEntries().contains(U("2026年06月06日")));
    }
    // Killed only after the block, so the window and its connection are gone first.
    bridge.kill();
    bridge.waitForFinished(10'000);
  }

  void WindowStartedWithABridgeSettingReportsTheBridgesError() {
    test::TempDir dir;
    const fs::path app_dir = dir.path() / "app";
    // The application folder has a service the emulator could play, yet the setting still selects
    // the bridge.
    GenerateSaturday(app_dir / "service");
    const std::string url = test::UnusedBridgeUrl();
    QVERIFY(WriteFileAtomic(SettingsFilePath(app_dir), "[JVLink]\r\nConnection=" + url + "\r\n"));
    qunsetenv("TORVANE_SERVICE_DIR");

    // The command line wins over the setting: the emulated service of AppDir/service.
    VirtualClock clock(JapanTime{2026, 6, 5, 20, 0, 0}, 0.0);
    QStringList messages;
    QString option_error;
    auto emulated = OpenWindowJvLink({U("emulated"), {}, {}}, app_dir, clock, &messages,
                                     &option_error);
    QVERIFY(emulated && emulated->emulated());
    QVERIFY(emulated->service_folder() == app_dir / "service");
    // Released before ChosenWindow opens its own connection over the same folder.
    emulated.reset();

    ChosenWindow w(app_dir);
    QVERIFY(w.messages.isEmpty());
    QVERIFY(w.connection->choice().kind == JvLinkKind::kBridge);
    QCOMPARE(DescribeJvLink(*w.connection).name,
             U("ブリッジ 127.0.0.1:") + QString::fromStdString(url.substr(16)));
    test::BoxAnswerer boxes;
    w.window.show();
    QStringList texts = boxes.Take();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.front().startsWith(U("JVInitエラーが発生しました。：-411 (")),
             qPrintable(texts.front()));
    // With nobody listening the download reports server-not-found and writes no day file.
    QCOMPARE(w.Download(), jv::kServerNotFound);
    QVERIFY(!fs::exists(app_dir / "Data" / PathFromUtf8("2026年06月06日.jvRA")));
  }

  void CommandLineAndSettingProblems() {
    test::TempDir dir;
    VirtualClock clock(JapanTime{2026, 6, 5, 20, 0, 0}, 0.0);
    qunsetenv("TORVANE_SERVICE_DIR");
    const QString missing = QString::fromStdString(Utf8Path(dir.path() / "missing.txt"));
    // Expected last in each malformed-setting case: the fallback to the emulator over the folder's
    // "service".
    const QString automatic = U("JV-Link は自動の選択（エミュレータ（") +
                              QString::fromStdString(Utf8Path(dir.path() / "service")) +
                              U("））で起動します。");
    const struct {
      const char* ini;  // the settings file
      WindowJvLinkOptions options;
      QString error;        // the start of the option's error; empty: the window starts
      QStringList messages;  // the starts of the messages shown first
    } cases[] = {
        {"", {U("tcp:/nowhere"), {}, {}}, U("--jvlink は auto、emulated、com、tcp://"), {}},
        {"", {U("tcp://127.0.0.1:7370"), {}, U("/srv")}, U("--service と --jvlink は"), {}},
        {"", {U("tcp://127.0.0.1:7370"), missing, {}}, U("--token-file を読めません: "), {}},
        {"", {{}, missing, {}}, U("--token-file は --jvlink と一緒に"), {}},
        {"[JVLink]\r\nConnection=tcp://nowhere\r\n",
         {},
         {},
         {U("設定ファイル torvane.ini の [JVLink] Connection が正しくありません"), automatic}},
        {"[JVLink]\r\nConnection=tcp://127.0.0.1:7370\r\nTokenFile=missing.txt\r\n",
         {},
         {},
         {U("設定ファイル torvane.ini の [JVLink] TokenFile を読めません: missing.txt"), automatic}},
#ifndef _WIN32
        {"", {U("com"), {}, {}}, U("--jvlink com は Windows でのみ使えます。"), {}},
        {"[JVLink]\r\nConnection=com\r\n",
         {},
         {},
         {U("設定ファイル torvane.ini の [JVLink] Connection の com は Windows"), automatic}},
#endif
    };
    for (const auto& c : cases) {
      // Each case rewrites the settings file; an empty text leaves the choice to the command-line
      // options alone.
      QVERIFY(WriteFileAtomic(SettingsFilePath(dir.path()), c.ini));
      QStringList messages;
      QString error;
      auto connection = OpenWindowJvLink(c.options, dir.path(), clock, &messages, &error);
      // A non-empty expected error means OpenWindowJvLink returns null and reports only that
      // error.
      if (!c.error.isEmpty()) {
        QVERIFY2(!connection, c.ini);
        QVERIFY2(error.startsWith(c.error), qPrintable(error));
        continue;
      }
      // Every other case opens on the emulator, the automatic choice here, with its messages in
      // order.
      QVERIFY2(connection, qPrintable(error));
      QVERIFY(connection->emulated());
      QCOMPARE(messages.size(), c.messages.size());
      for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(messages[i].startsWith(c.messages[i]), qPrintable(messages[i]));
    }
  }
};

// The moc include that follows is needed because the Q_OBJECT test class is declared in this
// source file.
QTEST_MAIN(JvLinkConnectionTest)
#include "jvlink_connection_gui.moc"
