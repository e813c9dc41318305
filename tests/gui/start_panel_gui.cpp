// The main window before a race is shown: the status panel's boxes keep the height they have with
// a race shown, the first start on an empty Data folder tells the three ways forward, and its demo
// button makes the demo day with the tools and loads it.
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "app/qt_text.h"
#include "app/start_panel.h"
#include "gui/gui_support.h"

using namespace torvane;
using namespace torvane::app;

namespace {

using Window = test::TestWindow;

// The heights of the status panel's boxes, by title.
QMap<QString, int> BoxHeights(QWidget& window) {
  window.resize(1400, 900);
  QApplication::processEvents();
  QMap<QString, int> heights;
  for (const QGroupBox* box : window.findChildren<QGroupBox*>())
    for (const char* title : {"ｵｯｽﾞ取得時刻", "上位馬占有ｼｸﾞﾅﾙ", "信頼度ｼｸﾞﾅﾙ", "結果情報"})
      if (box->title() == Tr(title)) heights[box->title()] = box->height();
  return heights;
}

// PATH with the folders of torvane-cli and torvane-sim first, while it lives.
struct ToolsOnPath {
  ToolsOnPath() : saved(qgetenv("PATH")) {
    const QString cli = QFileInfo(TORVANE_CLI_PATH).absolutePath();
    const QString sim = QFileInfo(TORVANE_SIM_PATH).absolutePath();
    qputenv("PATH", (cli + ":" + sim + ":").toUtf8() + saved);
  }
  ~ToolsOnPath() { qputenv("PATH", saved); }
  QByteArray saved;
};

}  // namespace

class StartPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void TheEmptyWindowKeepsTheLayoutOfAShownRace() {
    QTemporaryDir empty_dir;
    Window empty(empty_dir.path().toStdString());
    QVERIFY(QTest::qWaitForWindowExposed(&empty.window));
    const QMap<QString, int> without_day = BoxHeights(empty.window);

    QTemporaryDir day_dir;
    test::CopyGoldenDay(day_dir.path().toStdString());
    Window shown(day_dir.path().toStdString());
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    const QMap<QString, int> before_load = BoxHeights(shown.window);
    QVERIFY(shown.window.LoadDay(ToCp932(Tr("2015年06月07日"))));
    const QMap<QString, int> with_day = BoxHeights(shown.window);

    QCOMPARE(with_day.size(), 4);
    QCOMPARE(without_day, with_day);
    QCOMPARE(before_load, with_day);
  }

  void TheFirstStartTellsTheWaysForwardOnlyOnAnEmptyFolder() {
    QTemporaryDir empty_dir;
    Window empty(empty_dir.path().toStdString());
    auto* panel = empty.window.findChild<StartPanel*>();
    QVERIFY(panel && panel->isVisible());
    QVERIFY2(panel->Text().contains(QDir::toNativeSeparators(empty_dir.path())),
             qPrintable(panel->Text()));
    QVERIFY(panel->Text().contains(Tr("Data フォルダに、開催日のデータファイルがありません")));
    for (const char* way : {"FirstStartDownload", "FirstStartFolder", "FirstStartDemo"}) {
      auto* button = panel->findChild<QPushButton*>(way);
      QVERIFY2(button && button->isVisible(), way);
    }

    // Day files but none loaded: the panel keeps the room, blank; a shown race takes it.
    QTemporaryDir day_dir;
    test::CopyGoldenDay(day_dir.path().toStdString());
    Window with_days(day_dir.path().toStdString());
    panel = with_days.window.findChild<StartPanel*>();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->Text(), QString());
    QVERIFY(with_days.window.LoadDay(ToCp932(Tr("2015年06月07日"))));
    QVERIFY(!panel->isVisible());
  }

  void TheDemoButtonMakesTheDemoDayAndLoadsIt() {
    const ToolsOnPath tools;
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    test::BoxAnswerer answerer;
    w.window.findChild<QPushButton*>("FirstStartDemo")->click();
    QVERIFY(w.window.findChild<StartPanel*>()->MakingDemo());
    QTRY_VERIFY_WITH_TIMEOUT(!w.window.findChild<StartPanel*>()->MakingDemo(), 150000);
    QCOMPARE(answerer.Take(), QStringList());
    QVERIFY(w.window.DayListEntries().contains(Tr(kDemoDayEntry)));
    QVERIFY(w.controller.day_loaded());
    QCOMPARE(FromCp932(w.controller.day_entry()), Tr(kDemoDayEntry));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The simulated service stays as the emulated JV-Link's default service folder.
    QVERIFY(std::filesystem::exists(dir.path().toStdString() + "/service/realtime/schedule.txt"));
  }

  void AMissingToolIsNamedAndNothingStarts() {
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    test::BoxAnswerer answerer;
    QVERIFY(!w.window.findChild<StartPanel*>()->MakeDemo());
    qputenv("PATH", saved);
    const QStringList texts = answerer.Take();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(Tr("torvane-sim が見つかりません")), qPrintable(texts[0]));
    QVERIFY(!std::filesystem::exists(dir.path().toStdString() + "/service"));
  }
};

QTEST_MAIN(StartPanelTest)
#include "start_panel_gui.moc"
