// The desktop window under the offscreen platform: start-up with an empty and a full data folder,
// loading a day, selecting races with the list and the arrows, button commands, and that every
// bound label, list and grid shows exactly what the core's race model holds.
#include <QCheckBox>
#include <QClipboard>
#include <QProcess>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <QMenuBar>

#include "app/grid_view.h"
#include "gui/gui_support.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "acquire/emulated_jv_link.h"
#include "analysis/race_header.h"
#include "export/clipboard_texts.h"
#include "shell/atomic_file.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "support/small_day.h"

using namespace torvane;
using namespace torvane::app;

namespace {

using test::ButtonNamed;
using test::CopyGoldenDay;
using Window = test::TestWindow;

const QString kGoldenDay = QString::fromUtf8("2015年06月07日");



// Every label, list and grid the binder named shows what the model holds; returns the number of
// widgets compared.
int CompareWithModel(const MainWindow& window, const RaceModel& model) {
  // Returns -1 on the first mismatch, so callers that check for more than 100 compared widgets
  // fail on any wrong text as well as on too few matches.
  int compared = 0;
  // A label takes part only if its name is a model label or an indexed family entry; labels with
  // any other name are skipped and not counted.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    const std::string name = label->objectName().toStdString();
    if (name.empty()) continue;
    QString expected;
    // Names like "OzTime1[0]" split into the family "OzTime1" and index 0; std::stoul reads the
    // digits after the bracket and stops at the closing ']'.
    if (const size_t bracket = name.find('['); bracket != std::string::npos) {
      const std::string family = name.substr(0, bracket);
      const size_t index = std::stoul(name.substr(bracket + 1));
      const auto texts = model.families.find(family);
      // An unknown family or an index past the end of its texts leaves the expected text empty, so
      // such a label must show nothing.
      if (texts != model.families.end() && index < texts->second.size())
        expected = FromCp932(texts->second[index]);
    } else if (model.labels.count(name)) {
      expected = FromCp932(model.LabelText(name));
    } else {
      continue;  // a label of the window that does not show the model
    }
    // Both sides are compared as QString after the model's CP932 text is converted with FromCp932.
    if (label->text() != expected) {
      qWarning() << "label" << label->objectName() << label->text() << "expected" << expected;
      return -1;
    }
    ++compared;
  }
  for (const QListWidget* list : window.findChildren<QListWidget*>()) {
    // Lists are matched by object name, so the unnamed race list is never compared here.
    const auto lines = model.lists.find(list->objectName().toStdString());
    if (lines == model.lists.end()) continue;
    // The item count must match before each line is compared in order.
    if (list->count() != static_cast<int>(lines->second.size())) return -1;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() != FromCp932(lines->second[static_cast<size_t>(i)])) return -1;
    ++compared;
  }
  for (const GridView* view : window.findChildren<GridView*>()) {
    // Unlike labels and lists, every grid view must have a grid in the model; one the model lacks
    // fails the whole comparison.
    const Grid* grid = model.FindGrid(view->grid());
    if (!grid) return -1;
    const QAbstractItemModel* cells = view->model();
    // Rows are compared with the grid's size, and cells over the view's own column count.
    if (cells->rowCount() != static_cast<int>(grid->size())) return -1;
    for (int r = 0; r < cells->rowCount(); ++r)
      for (int c = 0; c < cells->columnCount(); ++c)
        if (cells->data(cells->index(r, c)).toString() !=
            FromCp932(model.Cell(view->grid(), static_cast<size_t>(r), static_cast<size_t>(c)))) {
          qWarning() << "grid" << view->objectName() << r << c;
          return -1;
        }
    ++compared;
  }
  return compared;
}


}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // With no data folder content the window still starts, creates the Data subfolder and keeps the
  // tab pages hidden.
  void StartsWithAnEmptyDataFolder() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.window.DayListEntries().isEmpty());
    QVERIFY(!w.window.findChild<QTabWidget*>()->isVisible());
    QVERIFY(std::filesystem::is_directory(dir.path().toStdString() + "/Data"));
  }

  void LoadsADayAndShowsTheModelOnEveryPage() {
    QTemporaryDir dir;
    CopyGoldenDay(dir.path().toStdString());
    Window w(dir.path().toStdString());
    // The copied golden day must be the only entry in the day list.
    QCOMPARE(w.window.DayListEntries(), QStringList{kGoldenDay});
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    auto* races = w.window.findChild<QListWidget*>(QString(), Qt::FindChildrenRecursively);
    QVERIFY(w.controller.race_list().size() >= 9);
    QCOMPARE(w.controller.current_race(), 0);  // nothing selected before: the first race

    // Every race, chosen with the race list: the pages show the model.
    for (int race = 0; race < static_cast<int>(w.controller.race_list().size()); ++race) {
      // The race list is found on each pass as an unnamed list with one row per race; if several
      // match, the last one found is used.
      QListWidget* list = nullptr;
      for (QListWidget* candidate : w.window.findChildren<QListWidget*>())
        if (candidate->count() == static_cast<int>(w.controller.race_list().size()) &&
            candidate->objectName().isEmpty())
          list = candidate;
      QVERIFY(list);
      // Setting the row must reach the controller, which the next check confirms through
      // current_race.
      list->setCurrentRow(race);
      QCOMPARE(w.controller.current_race(), race);
      QVERIFY(w.window.findChild<QTabWidget*>()->isVisible());
      const int compared = CompareWithModel(w.window, w.controller.model());
      // The message carries the race index and the count so a failure shows which race fell short.
      QVERIFY2(compared > 100, qPrintable(QString("race %1: %2").arg(race).arg(compared)));
    }
    Q_UNUSED(races);
    // The next load selects the same position again.
    w.window.SelectRace(5);
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    QCOMPARE(w.controller.current_race(), 5);
  }

  void ArrowsStepThroughTheRacesAndStopAtTheEnds() {
    QTemporaryDir dir;
    CopyGoldenDay(dir.path().toStdString());
    Window w(dir.path().toStdString());
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    auto* previous = w.window.findChild<QToolButton*>("UpDown1Previous");
    auto* next = w.window.findChild<QToolButton*>("UpDown1Next");
    QVERIFY(previous && next);
    // Index of the last race; the arrows must clamp at 0 and at this value.
    const int last = static_cast<int>(w.controller.race_list().size()) - 1;
    w.window.SelectRace(last);
    // Next on the last race leaves the selection unchanged, just as previous does on race 0 below.
    next->click();
    QCOMPARE(w.controller.current_race(), last);
    previous->click();
    QCOMPARE(w.controller.current_race(), last - 1);
    w.window.SelectRace(0);
    previous->click();
    QCOMPARE(w.controller.current_race(), 0);
    next->click();
    QCOMPARE(w.controller.current_race(), 1);
  }

  void ButtonCommandsReachTheModelAndTheView() {
    QTemporaryDir dir;
    CopyGoldenDay(dir.path().toStdString());
    Window w(dir.path().toStdString());
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    w.window.SelectRace(1);
    // Each case names a tab path ("page/subpage"), a button caption and a check that the click
    // changed the matching field of the model's button state.
    struct Case {
      const char* tab;
      const char* caption;
      std::function<bool(const RaceModel&)> pressed;
    };
    const Case cases[] = {
        {"出馬表/分析表", "単勝ｵｯｽﾞ",
         [](const RaceModel& m) { return m.buttons.sort == SortKey::TanOz; }},
        {"出馬表/分析表", "馬連20",
         [](const RaceModel& m) { return m.buttons.sort == SortKey::Umaren20; }},
        {"出馬表/人気出馬表", "２回目",
         [](const RaceModel& m) { return m.buttons.de_snapshot == 2; }},
        {"人気分析", "２回目", [](const RaceModel& m) { return m.buttons.ninki_snapshot == 2; }},
        {"オッズ表/馬連オッズ", "２回目", [](const RaceModel& m) { return m.buttons.oz_snapshot == 2; }},
        {"オッズ表/三連複オッズ", "3", [](const RaceModel& m) { return m.buttons.srf_horse == 3; }},
        {"グラフ/得票率グラフ", "1回目",
         [](const RaceModel& m) { return m.buttons.vote_snapshot == 1; }},
    };
    for (const Case& c : cases) {
      QVERIFY(w.window.ShowTab(QString::fromUtf8(c.tab)));
      QPushButton* button = nullptr;
      // Captions such as "２回目" occur on several pages, so only a visible button counts; the last
      // visible match wins.
      for (QPushButton* candidate : w.window.findChildren<QPushButton*>())
        if (candidate->text() == QString::fromUtf8(c.caption) && candidate->isVisible())
          button = candidate;
      QVERIFY2(button, c.caption);
      button->click();
      QVERIFY2(c.pressed(w.controller.model()), c.caption);
      // Checkable buttons must also show the pressed state.
      if (button->isCheckable()) QVERIFY(button->isChecked());
      QVERIFY(CompareWithModel(w.window, w.controller.model()) > 100);
    }
  }

  // Nine races of four runners each, written with cards only.
  void FourRunnersWithoutOddsShowNoDataAndNoSimulation() {
    // Nine races of four runners, cards only: no snapshot of any kind.
    test::SmallDay small(9, 4);
    small.Write();
    Window w(small.dir.path());
    QVERIFY(w.window.LoadDay(small.Entry()));
    w.window.SelectRace(3);
    QVERIFY(w.window.findChild<QTabWidget*>()->isVisible());
    // Both snapshot time families, entries 0 to 4, must read "NoData" when no odds exist.
    for (const char* family : {"OzTime1", "OzTime2"})
      for (int k = 0; k < 5; ++k) {
        auto* label = w.window.findChild<QLabel*>(QString("%1[%2]").arg(family).arg(k));
        QVERIFY(label);
        QCOMPARE(label->text(), QString("NoData"));
      }
    // No trio simulation for four runners: the result table keeps only its header.
    auto* trio = w.window.findChild<GridView*>("StringGrid15");
    QVERIFY(trio);
    // One row is the header alone, with no result rows beneath it.
    QCOMPARE(trio->model()->rowCount(), 1);
    QVERIFY(CompareWithModel(w.window, w.controller.model()) > 100);
  }

  void MarkerFilesShowTheDeveloperCommands() {
    struct Case {
      bool continuous_marker;
      bool developer_marker;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
      QTemporaryDir dir;
      const std::filesystem::path app = dir.path().toStdString();
      CopyGoldenDay(app);
      // A second day is added so that loading every day has two days to walk through.
      CopyGoldenDay(app, "2004-03-14");
      // The temporary std::ofstream creates an empty marker file; only its presence matters.
      if (c.continuous_marker) std::ofstream(app / "makeKaishuFile.data");
      if (c.developer_marker) std::ofstream(app / "GhpbmnVmwxuimUqve.qgn");
      Window w(app);
      auto* days = w.window.findChild<QComboBox*>();
      // The continuous-load marker adds exactly one action to the day combo box.
      QCOMPARE(days->actions().size(), c.continuous_marker ? 1 : 0);
      bool developer_menu = false;
      for (QAction* menu : w.window.menuBar()->actions())
        developer_menu |= menu->text() == QString::fromUtf8("開発用");
      QCOMPARE(developer_menu, c.developer_marker);
      QCOMPARE(ButtonNamed(&w.window, QString::fromUtf8("的中")) != nullptr, c.developer_marker);
      if (c.continuous_marker) {
        // "連続読込": every day in list order, the last one stays loaded.
        QCOMPARE(w.window.LoadEveryDay(), 2);
        QCOMPARE(FromCp932(w.controller.day_entry()), QString::fromUtf8("2004年03月14日"));
        QVERIFY(w.window.isEnabled());
      }
    }
  }

  void TableContextMenusCopyAndWriteTheSnapshotTable() {
    QTemporaryDir dir;
    const std::filesystem::path app = dir.path().toStdString();
    CopyGoldenDay(app);
    // The CSV folder exists before the window starts; the export writes into it.
    std::filesystem::create_directories(app / "CSV");
    Window w(app);
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    w.window.SelectRace(10);
    for (const char* table : {"StringGrid2", "StringGrid3"}) {
      auto* view = w.window.findChild<GridView*>(table);
      QVERIFY(view);
      const QList<QAction*> actions = view->actions();
      QCOMPARE(actions.size(), 2);
      QCOMPARE(actions[0]->text(), QString::fromUtf8("分析表をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"));
      QCOMPARE(actions[1]->text(), QString::fromUtf8("分析表をＣＳＶﾌｧｲﾙに出力"));
      // Clearing first means a leftover clipboard text cannot satisfy the comparison.
      QApplication::clipboard()->clear();
      actions[0]->trigger();
      const RaceContext context = w.controller.Context();
      // Both tables are expected to copy the same text: the model's StringGrid2 grid under the
      // race heading and race key.
      QCOMPARE(QApplication::clipboard()->text(),
               FromCp932(GridCopyText(RaceHeading(context.race()), context.race().RaceKey.view(),
                                      *w.controller.model().FindGrid("StringGrid2"))));
      // Both CSV exports must end up as a single file, which is checked after the loop.
      actions[1]->trigger();
    }
    // The CSV file is the one `torvane-cli csv` writes for the same race.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(app / "CSV"))
      files.push_back(entry.path());
    QCOMPARE(files.size(), size_t{1});
    const std::string from_window = *ReadFileBytes(files[0]);
    // The file is removed so the command-line tool has to write it again under the same name.
    std::filesystem::remove(files[0]);
    QProcess cli;
    cli.start(TORVANE_CLI_PATH, {"--app-dir", QString::fromStdString(app.string()), "csv", "--day",
                                 kGoldenDay, "--race", "10"});
    // Waits up to 30 seconds for the tool to exit.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // The tool's bytes must equal those the window wrote.
    QCOMPARE(*ReadFileBytes(files[0]), from_window);
  }

  void RefusedLoadShowsNoPages() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    // The refusal is a modal message box: answer it when it comes.
    QString message;
    // LoadDay blocks inside the modal box, so a timer polls every 20 ms to read the box's text and
    // accept it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        message = box->text();
        box->accept();
      }
    });
    answer.start(20);
    // A day that is not in the data folder; the load must be refused.
    QVERIFY(!w.window.LoadDay(ToCp932(QString::fromUtf8("2015年06月08日"))));
    QVERIFY2(message.endsWith(QString::fromUtf8("が見つかりません。")), qPrintable(message));
    QVERIFY(!w.controller.day_loaded());
    QVERIFY(!w.window.findChild<QTabWidget*>()->isVisible());
  }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the test
// class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_gui.moc"
