// torvane: the desktop application.
//
//   torvane [--app-dir DIR] [--service DIR | --jvlink auto|emulated|com|tcp://HOST:PORT
//           [--token-file F]] [--clock "YYYY-MM-DD hh:mm" [--speed N]]
//   torvane [--app-dir DIR] [--day E --race I [--tab "グラフ/得票率グラフ"] --screenshot FILE.png]
//   torvane [--app-dir DIR] --day E [--tab PATH] --bench
//   torvane [--app-dir DIR] --day E --race I [--sort KEY] --print-pdf FILE.pdf
//   torvane [--app-dir DIR] --day E --print-schedule-pdf FILE.pdf
//
// With --screenshot the window loads day E, selects race-list position I, shows the tab of the
// caption path, saves a picture of itself and exits (works with QT_QPA_PLATFORM=offscreen).
// With --bench it times day loads and race switches of the window and prints the figures; with
// --print-pdf / --print-schedule-pdf it writes the printed analysis page of the race or the
// printed odds schedule of the day without showing a window.
//
// --help and --version print their text and exit before the window's application starts, so they
// need no display.
//
// JV-Link is the one of --jvlink (or the emulated service of --service), else of the setting
// [JVLink] Connection, else the automatic choice (acquire/jv_link_connection.h). A setting that
// cannot be used is told in a message box and the window runs on the automatic choice.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/help_windows.h"
#include "app/jvlink_connection_window.h"
#include "app/main_window.h"
#include "app/print_windows.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "app/window_bench.h"
#include "acquire/jv_link_connection.h"
#include "shell/app_dir.h"
#include "shell/virtual_clock.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "torvane_version.h"

namespace {

// The tables' "ＭＳ ゴシック" is a Windows face: the fixed-pitch Japanese Gothic faces Debian ships
// stand in for it.
void SubstituteTableFont() {
  const QStringList faces = {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"};
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), faces);
  QFont::insertSubstitutions("MS Gothic", faces);
}

// True when the arguments ask only for the help or the version text.
bool AsksForText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all" ||
        argument == "--version" || argument == "-v")
      return true;
  }
  return false;
}

int Fail(const QString& message) {
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool text_only = AsksForText(argc, argv);
  const std::unique_ptr<QCoreApplication> app =
      text_only ? std::make_unique<QCoreApplication>(argc, argv)
                : std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName("torvane");
  QCoreApplication::setApplicationVersion(torvane::kProgramVersion);
  std::optional<QSplashScreen> splash;
  if (!text_only) {
    QGuiApplication::setDesktopFileName("torvane");
    // The icon of the menu entry (packaging/icons), compiled into the library.
    Q_INIT_RESOURCE(icon);
    QIcon icon;
    icon.addFile(":/icon/torvane-48.png");
    icon.addFile(":/icon/torvane-256.png");
    QApplication::setWindowIcon(icon);
    SubstituteTableFont();
    // The splash first, painted at once; it goes when the main window is up.
    splash.emplace(torvane::app::SplashPicture());
    splash->show();
    QApplication::processEvents();
  }

  QCommandLineParser parser;
  parser.setApplicationDescription("Torvane２ for JRA-VAN Data Lab.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption app_dir_option("app-dir", "application folder", "DIR");
  const QCommandLineOption day_option("day", "day entry to load, e.g. 2026年06月06日", "E");
  const QCommandLineOption race_option("race", "race-list position to select, from 0", "I");
  const QCommandLineOption tab_option("tab", "analysis page, captions joined by /", "PATH");
  const QCommandLineOption screenshot_option("screenshot", "save a picture and exit", "FILE");
  const QCommandLineOption service_option(
      "service", "service folder of the emulated JV-Link (default $TORVANE_SERVICE_DIR, else "
                 "AppDir/service)", "DIR");
  const QCommandLineOption clock_option(
      "clock", "run the program on a virtual Japan-time clock starting at YYYY-MM-DD hh:mm[:ss]",
      "TIME");
  const QCommandLineOption speed_option("speed", "virtual seconds per real second (with --clock)",
                                        "N");
  const QCommandLineOption jvlink_option(
      "jvlink", "JV-Link: auto, emulated, com (the control of this PC, Windows) or tcp://HOST:PORT "
                "(a torvane-bridge); default: the setting [JVLink] Connection, else automatic",
      "CHOICE");
  const QCommandLineOption token_file_option(
      "token-file", "with a bridge: file whose first line is the bridge's token", "FILE");
  const QCommandLineOption print_pdf_option(
      "print-pdf", "write the printed analysis page of the race to a PDF file and exit", "FILE");
  const QCommandLineOption schedule_pdf_option(
      "print-schedule-pdf", "write the printed odds schedule of the day to a PDF file and exit",
      "FILE");
  const QCommandLineOption sort_option(
      "sort", "press a sort button first: umaban, tan, fuku, tantoku, rentoku, umaren20", "KEY");
  const QCommandLineOption bench_option(
      "bench", "time loading --day and switching its races with the window, then exit");
  parser.addOptions({app_dir_option, day_option, race_option, tab_option, screenshot_option,
                     print_pdf_option, schedule_pdf_option, sort_option, service_option,
                     clock_option, speed_option, jvlink_option, token_file_option,
                     bench_option});
  parser.process(*app);
  if (text_only) return Fail("--help and --version go alone");

  std::optional<std::filesystem::path> cli_app_dir;
  if (parser.isSet(app_dir_option))
    cli_app_dir = std::filesystem::path(parser.value(app_dir_option).toStdString());
  const std::filesystem::path app_dir = torvane::ResolveAppDir(cli_app_dir);
  // The program's clock: the system clock, or a virtual one (--clock, --speed); the emulated
  // JV-Link runs on it too, unless its service folder gives a clock of its own, which the
  // program then follows. The bridge and the control run clocks of their own: the program reads
  // this one.
  std::unique_ptr<torvane::Clock> host_clock;
  if (parser.isSet(clock_option)) {
    const std::optional<torvane::JapanTime> start =
        torvane::ParseDateTimeText(parser.value(clock_option).toStdString(), '-', true);
    if (!start) return Fail("--clock: YYYY-MM-DD hh:mm[:ss]");
    host_clock = std::make_unique<torvane::VirtualClock>(
        *start, parser.isSet(speed_option) ? parser.value(speed_option).toDouble() : 1.0);
  } else {
    host_clock = std::make_unique<torvane::SystemClock>();
  }
  const torvane::app::WindowJvLinkOptions jvlink_options{
      parser.value(jvlink_option), parser.value(token_file_option), parser.value(service_option)};
  QStringList jvlink_messages;
  QString jvlink_error;
  const std::unique_ptr<torvane::JvLinkConnection> connection = torvane::app::OpenWindowJvLink(
      jvlink_options, app_dir, *host_clock, &jvlink_messages, &jvlink_error);
  if (!connection) return Fail(jvlink_error);
  // The emulated service reads its settings (its clock) in JVInit; the bridge and the control are
  // initialised when the window is first shown, which reports a failure.
  if (torvane::EmulatedJvLink* emulated = connection->emulated())
    emulated->JVInit(torvane::jv::kSoftwareId);
  const torvane::Clock& clock = connection->clock();
  const bool headless = parser.isSet(print_pdf_option) || parser.isSet(schedule_pdf_option) ||
                        parser.isSet(screenshot_option) || parser.isSet(bench_option);
  for (const QString& message : jvlink_messages) {
    if (headless) {
      std::fprintf(stderr, "%s\n", message.toUtf8().constData());
      continue;
    }
    splash->hide();
    QMessageBox::warning(nullptr, QString::fromUtf8("Torvane２ for JRA-VAN Data Lab."), message);
  }

  torvane::NoRegistry registry;
  torvane::app::RaceDayController controller(torvane::StartUp(app_dir, clock, registry), clock);
  torvane::app::MainWindow window(controller, connection->link(), clock);
  window.SetJvLinkInUse(torvane::app::DescribeJvLink(*connection));
  const bool headless_print = parser.isSet(print_pdf_option) || parser.isSet(schedule_pdf_option);
  if (!headless_print) window.show();
  splash->finish(&window);

  if (parser.isSet(bench_option)) {
    if (!parser.isSet(day_option)) return Fail("--bench needs --day");
    if (parser.isSet(tab_option) && !window.ShowTab(parser.value(tab_option)))
      return Fail("no page " + parser.value(tab_option));
    return torvane::app::RunWindowBench(window, controller,
                                        torvane::app::ToCp932(parser.value(day_option)));
  }
  if (parser.isSet(day_option)) {
    if (!window.LoadDay(torvane::app::ToCp932(parser.value(day_option))))
      return Fail("cannot load " + parser.value(day_option));
    if (parser.isSet(race_option)) {
      bool ok = false;
      const int race = parser.value(race_option).toInt(&ok);
      if (!ok || race < 0 || race >= static_cast<int>(controller.race_list().size()))
        return Fail("no race at position " + parser.value(race_option));
      window.SelectRace(race);
    }
  }
  if (parser.isSet(sort_option)) {
    static const std::pair<const char*, torvane::SortKey> kSorts[] = {
        {"umaban", torvane::SortKey::Umaban},     {"tan", torvane::SortKey::TanOz},
        {"fuku", torvane::SortKey::FukuOz},       {"tantoku", torvane::SortKey::TanTokuhyo},
        {"rentoku", torvane::SortKey::UmarenTokuhyo}, {"umaren20", torvane::SortKey::Umaren20}};
    bool known = false;
    for (const auto& [name, key] : kSorts)
      if (parser.value(sort_option) == name) {
        controller.Sort(key);
        known = true;
      }
    if (!known) return Fail("unknown --sort " + parser.value(sort_option));
  }
  if (headless_print) {
    QString error;
    if (parser.isSet(print_pdf_option) &&
        !torvane::app::PrintAnalysisPdf(controller, parser.value(print_pdf_option), &error))
      return Fail(error);
    if (parser.isSet(schedule_pdf_option) &&
        !torvane::app::PrintSchedulePdf(controller, parser.value(schedule_pdf_option), &error))
      return Fail(error);
    return 0;
  }
  if (parser.isSet(tab_option) && !window.ShowTab(parser.value(tab_option)))
    return Fail("no page " + parser.value(tab_option));
  if (parser.isSet(screenshot_option)) {
    QApplication::processEvents();
    const QString file = parser.value(screenshot_option);
    if (!window.grab().save(file)) return Fail("cannot write " + file);
    return 0;
  }
  return QApplication::exec();
}
