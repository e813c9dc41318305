// The pair bar of the main window under the offscreen platform: picking a pair of times shows the
// odds archive's odds at that pair on the pages, keeps the selected race and says so above the
// pages (with a note on a race the archive holds nothing of); one click returns to the recorded
// snapshots; the day files stay as they were. Two of the selected race's recorded announcements,
// picked from its lists, are a pair too.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>
#include <filesystem>
#include <map>

#include "app/grid_view.h"
#include "app/qt_text.h"
#include "archive/odds_archive.h"
#include "gui/gui_support.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

using namespace torvane;
using namespace torvane::app;

namespace {

namespace fs = std::filesystem;
using Window = test::TestWindow;

const QString kGoldenDay = QString::fromUtf8("2015年06月07日");
constexpr int kRaceLeftOut = 2;  // the race the archive holds nothing of

fs::path OddsFile(const fs::path& app_dir, int k) {
  return app_dir / "Data" / PathFromUtf8("2015年06月07日.jvO" + std::to_string(k));
}

// The archive holds the day files' two snapshots of every race but one.
void ArchiveTheSnapshots(const fs::path& app_dir) {
  const FixedClock clock{JapanTime{2015, 6, 7, 18, 0, 0}};
  OddsArchive archive;
  QVERIFY(archive.Open(app_dir, clock));
  std::vector<std::string> lines[6];
  for (int k = 1; k <= 5; ++k) lines[k] = ReadLines(OddsFile(app_dir, k)).value();
  for (size_t line = 0; line < lines[1].size(); ++line) {
    if (line / 2 == kRaceLeftOut) continue;
    std::vector<ArchiveInput> batch;
    for (int k = 1; k <= 5; ++k)
      if (line < lines[k].size() && !IsBlank(lines[k][line]))
        batch.push_back({FieldAt(lines[k][line], head::kRaceKey, head::kRaceKeyLen), k,
                         lines[k][line], ArchiveSource::Automatic, 0});
    QVERIFY(archive.AppendBatch(batch).ok());
  }
}

// Every cell of every grid on the pages.
QStringList GridTexts(const MainWindow& window) {
  QStringList texts;
  for (const GridView* view : window.findChildren<GridView*>()) {
    const QAbstractItemModel* cells = view->model();
    for (int r = 0; r < cells->rowCount(); ++r)
      for (int c = 0; c < cells->columnCount(); ++c)
        texts << cells->data(cells->index(r, c)).toString();
  }
  return texts;
}

QString Label(const MainWindow& window, const char* name) {
  const auto* label = window.findChild<QLabel*>(name);
  return label ? label->text() : QString("<none>");
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

}  // namespace

class OddsPairWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void APairIsShownAndOneClickReturnsToTheRecordedSnapshots() {
    QTemporaryDir dir;
    const fs::path app_dir = dir.path().toStdString();
    test::CopyGoldenDay(app_dir);
    ArchiveTheSnapshots(app_dir);
    std::map<int, std::string> files_before;
    for (int k = 1; k <= 5; ++k) files_before[k] = ReadFileBytes(OddsFile(app_dir, k)).value();

    Window w(app_dir);
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    w.window.SelectRace(1);  // 10:30 post; snapshots announced at 09:36 and 10:08 (win odds)
    const QStringList recorded_grids = GridTexts(w.window);
    QCOMPARE(Label(w.window, "OzTime1[0]"), QString("09:36"));
    QCOMPARE(Label(w.window, "OzTime2[0]"), QString("10:08"));
    QCOMPARE(w.window.OddsCaption(), Tr("ｵｯｽﾞ: 記録したｽﾅｯﾌﾟｼｮｯﾄ"));
    auto* recorded_button = w.window.findChild<QPushButton*>("PairRecordedButton");
    QVERIFY(recorded_button && !recorded_button->isEnabled());

    // 09:40 and 40 minutes before post: the second moment (09:50) finds the first snapshot only.
    w.window.findChild<QTimeEdit*>("PairFirstTime")->setTime(QTime(9, 40));
    w.window.findChild<QSpinBox*>("PairSecondMinutes")->setValue(40);
    QTest::mouseClick(w.window.findChild<QPushButton*>("PairShowButton"), Qt::LeftButton);
    QCOMPARE(w.controller.current_race(), 1);
    QCOMPARE(Label(w.window, "OzTime1[0]"), QString("09:36"));
    QCOMPARE(Label(w.window, "OzTime2[0]"), QString("09:36"));
    QVERIFY(GridTexts(w.window) != recorded_grids);
    QCOMPARE(w.window.OddsCaption(), Tr("ｵｯｽﾞ: 1回目 09:40 / 2回目 発走40分前（履歴より）"));
    QVERIFY(recorded_button->isEnabled());
    const QByteArray shots = qgetenv("TORVANE_GUI_SHOTS");
    if (!shots.isEmpty()) QVERIFY(w.window.grab().save(QString::fromUtf8(shots) + "/odds-pair.png"));

    // A race the archive holds nothing of is shown without odds, and the caption says so.
    w.window.SelectRace(kRaceLeftOut);
    QVERIFY(w.window.OddsCaption().contains(Tr("このﾚｰｽのｵｯｽﾞはｵｯｽﾞ履歴にありません")));
    QCOMPARE(Label(w.window, "OzTime1[0]"), QString("NoData"));
    w.window.SelectRace(1);

    // One click: the recorded snapshots again, the same race, the day files untouched.
    QTest::mouseClick(recorded_button, Qt::LeftButton);
    QCOMPARE(w.controller.current_race(), 1);
    QCOMPARE(Label(w.window, "OzTime2[0]"), QString("10:08"));
    QCOMPARE(GridTexts(w.window), recorded_grids);
    QCOMPARE(w.window.OddsCaption(), Tr("ｵｯｽﾞ: 記録したｽﾅｯﾌﾟｼｮｯﾄ"));
    QVERIFY(!recorded_button->isEnabled());
    for (int k = 1; k <= 5; ++k)
      QCOMPARE(ReadFileBytes(OddsFile(app_dir, k)).value(), files_before[k]);
  }

  void TwoRecordedAnnouncementsOfTheRaceAreShownAsThePair() {
    QTemporaryDir dir;
    const fs::path app_dir = dir.path().toStdString();
    test::CopyGoldenDay(app_dir);
    ArchiveTheSnapshots(app_dir);
    Window w(app_dir);
    QVERIFY(w.window.LoadDay(ToCp932(kGoldenDay)));
    w.window.SelectRace(1);
    auto* mode = w.window.findChild<QComboBox*>("PairMode");
    auto* first = w.window.findChild<QComboBox*>("PairFirstAnnouncement");
    auto* second = w.window.findChild<QComboBox*>("PairSecondAnnouncement");
    QVERIFY(mode && first && second);
    QVERIFY(first->count() == 0);  // listed in the second form only
    mode->setCurrentIndex(1);

    // The race's announcements of every kind, oldest first, each once: the first defaults to the
    // shown first snapshot, the second to the last announcement.
    QStringList sorted = Items(first);
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(Items(first), sorted);
    QCOMPARE(Items(second), sorted);
    QVERIFY(sorted.contains("09:36") && sorted.contains("10:08"));
    QCOMPARE(first->currentText(), QString("09:36"));
    QCOMPARE(second->currentText(), sorted.last());

    // Both at 09:36: both snapshots of the win odds are that announcement.
    second->setCurrentIndex(second->findText("09:36"));
    QTest::mouseClick(w.window.findChild<QPushButton*>("PairShowButton"), Qt::LeftButton);
    QCOMPARE(w.controller.current_race(), 1);
    QCOMPARE(w.window.OddsCaption(), Tr("ｵｯｽﾞ: 1回目 09:36 / 2回目 09:36（履歴より）"));
    QCOMPARE(Label(w.window, "OzTime1[0]"), QString("09:36"));
    QCOMPARE(Label(w.window, "OzTime2[0]"), QString("09:36"));
    QCOMPARE(second->currentText(), QString("09:36"));  // the choice stays after the reload
    const QByteArray shots = qgetenv("TORVANE_GUI_SHOTS");
    if (!shots.isEmpty())
      QVERIFY(w.window.grab().save(QString::fromUtf8(shots) + "/odds-pair-announcements.png"));

    // Another race: its own lists (none for the race the archive holds nothing of).
    w.window.SelectRace(kRaceLeftOut);
    QCOMPARE(first->count(), 0);
    w.window.SelectRace(1);
    QCOMPARE(Items(first), sorted);

    // The recorded snapshots again.
    QTest::mouseClick(w.window.findChild<QPushButton*>("PairRecordedButton"), Qt::LeftButton);
    QCOMPARE(Label(w.window, "OzTime2[0]"), QString("10:08"));
    QCOMPARE(w.window.OddsCaption(), Tr("ｵｯｽﾞ: 記録したｽﾅｯﾌﾟｼｮｯﾄ"));
  }
};

QTEST_MAIN(OddsPairWindowTest)
#include "odds_pair_gui.moc"
