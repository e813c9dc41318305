// The developer commands in the window: without the marker file they are absent; with it the hit
// lists and the statistics files are written over the golden days with the content the core
// computes for the same days, and the statistics refuse to run without their source file.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "acquire/emulated_jv_link.h"
#include "analysis/day_loader.h"
#include "app/developer_commands.h"
#include "app/main_window.h"
#include "gui/gui_support.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "export/developer_hits.h"
#include "export/developer_statistics.h"
#include "shell/atomic_file.h"
#include "shell/registry.h"
#include "shell/startup.h"

using namespace torvane;
using namespace torvane::app;
namespace fs = std::filesystem;

namespace {

using test::BoxAnswerer;
using test::ButtonNamed;
using Window = test::TestWindow;


const QString kDay2015 = QString::fromUtf8("2015年06月07日");

// An application folder with both golden days, with or without the developer marker.
fs::path MakeAppDir(const QTemporaryDir& dir, bool marker) {
  const fs::path app = dir.path().toStdString();
  for (const char* day : {"2015-06-07", "2004-03-14"})
    fs::copy(fs::path(TORVANE_TEST_DATA_DIR) / "golden" / day / "Data", app / "Data",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
  if (marker) std::ofstream(app / std::string(kDeveloperMarkerName));
  return app;
}



// A golden day loaded headless, as the core sees it.
struct CoreDay {
  std::unique_ptr<DayData> day = NewDayData();
  int races = 0;
  CoreDay(const fs::path& app, const QString& entry) {
    Deriver deriver;
    races = static_cast<int>(
        LoadDay(*day, deriver, app / "Data", ToCp932(entry), LoadSettings{}, "").race_list.size());
  }
};

std::string FileText(const fs::path& path) { return ReadFileBytes(path).value_or("<missing>"); }


}  // namespace

class DeveloperTest : public QObject {
  Q_OBJECT

 private slots:
  void CommandsAreAbsentWithoutTheMarker() {
    QTemporaryDir dir;
    const fs::path app = MakeAppDir(dir, false);
    Window w(app);
    for (QAction* menu : w.window.menuBar()->actions())
      QVERIFY(menu->text() != QString::fromUtf8("開発用"));
    QVERIFY(!ButtonNamed(&w.window, QString::fromUtf8("的中")));
    QVERIFY(!ButtonNamed(&w.window, QString::fromUtf8("穴的中")));
    QVERIFY(w.window.LoadDay(ToCp932(kDay2015)));
    BoxAnswerer answers;
    for (const char* command : {"的中", "穴的中", "統計書込", "統計計算", "統計コース別"})
      w.window.Run(QString::fromUtf8(command));
    QCOMPARE(answers.texts.size(), 5);  // each one: not available
    QVERIFY(!fs::exists(app / "HPupload"));
  }

  void StatisticsCommandsWriteTheirFiles() {
    QTemporaryDir dir;
    const fs::path app = MakeAppDir(dir, true);
    const fs::path out = app / "HPupload";
    Window w(app);
    BoxAnswerer answers;

    // Without the source file every reading command refuses.
    for (const char* command : {"統計計算", "統計コース別", "統計条件別", "統計頭数別"})
      w.window.Run(QString::fromUtf8(command));
    QCOMPARE(answers.texts.size(), 4);
    for (const QString& text : answers.texts)
      QCOMPARE(text, QString::fromStdString(MissingStatisticsSourceMessage()));
    QVERIFY(!fs::exists(out));

    // "統計書込": the 2015 day only (2004 is too early), its races as the core writes them.
    w.window.Run(QString::fromUtf8("統計書込"));
    QCOMPARE(answers.texts.size(), 4);
    QVERIFY(w.window.isEnabled());
    CoreDay day(app, kDay2015);
    const std::vector<std::string> tokei = DayStatisticsLines(*day.day, day.races);
    QVERIFY(tokei.size() > 10);
    QCOMPARE(FileText(out / "tokei.txt"), JoinLinesCrLf(tokei));
    QCOMPARE(FromCp932(w.controller.day_entry()), kDay2015);  // the last day loaded

    struct Output {
      const char* command;
      const char* file;
      std::vector<std::string> lines;
    } outputs[] = {
        {"統計計算", "tokeiWid1.txt", WideRatioLines(tokei)},
        {"統計コース別", "tokeiWid1CC.txt", GroupedRatioLines(tokei, StatisticsGrouping::Course)},
        {"統計条件別", "tokeiWid1JO.txt", GroupedRatioLines(tokei, StatisticsGrouping::Condition)},
        {"統計頭数別", "tokeiWid1TO.txt", GroupedRatioLines(tokei, StatisticsGrouping::Horses)},
    };
    for (const Output& o : outputs) {
      w.window.Run(QString::fromUtf8(o.command));
      QCOMPARE(FileText(out / o.file), JoinLinesCrLf(o.lines));
    }
    QCOMPARE(answers.texts.size(), 4);
  }

  void HitCommandsWriteTheListsAndOpenThem() {
    QTemporaryDir dir;
    const fs::path app = MakeAppDir(dir, true);
    const fs::path out = app / "HPupload";
    std::vector<fs::path> opened;
    SetDeveloperFileOpener([&](const fs::path& path) { opened.push_back(path); });
    Window w(app);
    BoxAnswerer answers;

    // No day loaded: nothing to list.
    w.window.Run(QString::fromUtf8("的中"));
    QVERIFY(!fs::exists(out));

    // "的中" on each golden day: its fragment, the cumulative list grows. "穴的中" finds no hit
    // on these days (their payouts are small) and writes nothing.
    std::vector<std::string> cumulative = {std::string(CumulativeHitsFirstLine())};
    struct Day {
      QString entry;
      const char* fragment_file;
    } days[] = {{kDay2015, "TK20150607.txt"}, {QString::fromUtf8("2004年03月14日"), "TK20040314.txt"}};
    for (const Day& d : days) {
      QVERIFY(w.window.LoadDay(ToCp932(d.entry)));
      CoreDay day(app, d.entry);
      const std::vector<Hit> every =
          CollectDayHits(*day.day, day.races, PipelineSettings{}, kEveryHit);
      QVERIFY(every.size() > 10);
      QVERIFY(CollectDayHits(*day.day, day.races, PipelineSettings{}, kLongShotHits).empty());

      w.window.Run(QString::fromUtf8("的中"));
      const std::string fragment = JoinLinesCrLf(HitListLines(every));
      QCOMPARE(FileText(out / d.fragment_file), fragment);
      for (const Hit& hit : every) cumulative.push_back(CumulativeHitLine(hit));
      QCOMPARE(FileText(out / "Manbaken.txt"), JoinLinesCrLf(cumulative));
      QCOMPARE(opened.back(), out / d.fragment_file);
      QCOMPARE(QApplication::clipboard()->text(), FromCp932(fragment));
      QVERIFY(w.window.isEnabled());

      const size_t opened_before = opened.size();
      w.window.Run(QString::fromUtf8("穴的中"));
      QCOMPARE(FileText(out / d.fragment_file), fragment);
      QCOMPARE(FileText(out / "Manbaken.txt"), JoinLinesCrLf(cumulative));
      QCOMPARE(opened.size(), opened_before);
    }
    QCOMPARE(opened.size(), size_t{2});
    QVERIFY(answers.texts.isEmpty());
    SetDeveloperFileOpener([](const fs::path&) {});
  }
};

QTEST_MAIN(DeveloperTest)
#include "developer_gui.moc"
