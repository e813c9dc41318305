// The page "オッズ推移" under the offscreen platform: one line per runner in the charts with the two
// snapshot markers, the span of time shown, a table row per horse sortable by the change, the
// text of a race without announcements, and a new announcement shown after the window's next
// refresh.
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/pages/odds_chart_page.h"
#include "app/qt_text.h"
#include "gui/gui_support.h"
#include "racing/records.h"
#include "support/records.h"
#include "support/small_day.h"

using namespace torvane;
using namespace torvane::app;

namespace {

constexpr int kRunners = 5;

std::string Key(int race) { return test::Key(test::SmallDay::kDate, "06", race); }

std::string WinRecord(int race, const char* hhmm, const std::vector<const char*>& tan) {
  std::string o1 = test::OddsRecord(1, Key(race), hhmm);
  test::Put(o1, head::kDataCategory, "1");  // on sale
  for (size_t h = 0; h < tan.size(); ++h) test::PutTan(o1, static_cast<int>(h) + 1, tan[h]);
  return o1;
}

void Append(const std::filesystem::path& app_dir, const std::vector<std::string>& records) {
  FixedClock clock(JapanTime{2006, 1, 15, 12, 0, 0});
  OddsArchive archive;
  QVERIFY(archive.Open(app_dir, clock));
  const std::string key = Key(1);
  std::vector<ArchiveInput> batch;
  for (const std::string& r : records) batch.push_back({key, r[1] - '0', r});
  const ArchiveAppendOutcome outcome = archive.AppendBatch(batch);
  QVERIFY(outcome.ok());
  QCOMPARE(outcome.added, static_cast<int>(records.size()));
}

// The horse lines of a chart (named by horse number) and its snapshot markers.
struct ChartCount {
  int lines = 0;
  int markers = 0;
  qsizetype points_of_first = 0;
};
ChartCount Count(const QChartView* view) {
  ChartCount count;
  for (QAbstractSeries* series : view->chart()->series()) {
    if (series->objectName() == QStringLiteral("SnapshotMarker")) {
      ++count.markers;
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
      ++count.lines;
      if (line->name() == QStringLiteral("01")) count.points_of_first = line->count();
    }
  }
  return count;
}

}  // namespace

class OddsChartTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!ArchiveBuilt()) QSKIP("this build has no odds archive");
  }

  void ShowsTheSelectedRaceAndItsEmptyText() {
    // Nine races (the day's full card); race 1 with both snapshots and three announcements, race 2
    // without any.
    test::SmallDay small(9, kRunners);
    small.odds_lines[1].assign(18, std::string(kWidthO[1], ' '));
    small.odds_lines[1][0] = WinRecord(1, "0940", {"0020", "0040", "0080", "0160", "0320"});
    small.odds_lines[1][1] = WinRecord(1, "1440", {"0030", "0035", "0080", "0160", "----"});
    small.Write();
    Append(small.dir.path(), {WinRecord(1, "0940", {"0020", "0040", "0080", "0160", "0320"}),
                              WinRecord(1, "1200", {"0025", "0038", "0090", "0150", "0320"}),
                              WinRecord(1, "1440", {"0030", "0035", "0080", "0160", "----"})});

    test::BoxAnswerer boxes;
    test::TestWindow w(small.dir.path(), {}, JapanTime{2006, 1, 15, 14, 45, 0});
    QVERIFY2(w.window.LoadDay(small.Entry()), qPrintable(boxes.Take().join('|')));
    w.window.SelectRace(0);
    QVERIFY(w.window.ShowTab(Tr("オッズ推移")));

    for (const char* name : {kOddsChartWin, kOddsChartShare}) {
      auto* view = w.window.findChild<QChartView*>(name);
      QVERIFY(view);
      const ChartCount count = Count(view);
      QCOMPARE(count.lines, kRunners);
      QCOMPARE(count.markers, 2);
      QCOMPARE(count.points_of_first, 3);
    }

    // The last 30 minutes before post (15:00): the time axis starts at the one announcement
    // since 14:30, every line kept.
    auto* span = w.window.findChild<QComboBox*>(QStringLiteral("OddsChartSpan"));
    QVERIFY(span);
    span->setCurrentText(Tr("発走前30分"));
    auto* win = w.window.findChild<QChartView*>(kOddsChartWin);
    auto* time_axis = qobject_cast<QValueAxis*>(win->chart()->axes(Qt::Horizontal).front());
    QVERIFY(time_axis);
    QCOMPARE(time_axis->min(),
             qreal(QDateTime(QDate(2006, 1, 15), QTime(14, 40)).toMSecsSinceEpoch()));
    QCOMPARE(Count(win).lines, kRunners);
    span->setCurrentText(Tr("当日"));
    QCOMPARE(qobject_cast<QValueAxis*>(win->chart()->axes(Qt::Horizontal).front())->min(),
             qreal(QDateTime(QDate(2006, 1, 15), QTime(9, 40)).toMSecsSinceEpoch()));

    // One row per horse; sorted by the change, largest first, the withdrawn horse's gap last.
    auto* table = w.window.findChild<QTableView*>(kOddsMovesSnapshot);
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    QCOMPARE(model->rowCount(), kRunners);
    // Changes: 01 +50 %, 02 -12.5 %, 03 and 04 none, 05 withdrawn (a gap).
    auto order = [&] {
      QStringList rows;
      for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + " " +
                    model->index(row, 4).data().toString();
      return rows;
    };
    // Ties stay in horse-number order and the gap comes last, in either order.
    table->sortByColumn(4, Qt::DescendingOrder);
    QCOMPARE(order(), (QStringList{"01 +50.0", "03 0.0", "04 0.0", "02 -12.5", "05 "}));
    table->sortByColumn(4, Qt::AscendingOrder);
    QCOMPARE(order(), (QStringList{"02 -12.5", "03 0.0", "04 0.0", "01 +50.0", "05 "}));

    auto* empty = w.window.findChild<QLabel*>(kOddsChartEmpty);
    QVERIFY(empty);
    QVERIFY(!empty->isVisible());
    w.window.SelectRace(1);
    QVERIFY(empty->isVisible());
    QVERIFY2(empty->text().startsWith(Tr("このﾚｰｽのｵｯｽﾞ履歴はありません。")),
             qPrintable(empty->text()));

    // A new announcement of race 1 shows once the window refreshes (as after an odds fetch).
    Append(small.dir.path(), {WinRecord(1, "1450", {"0028", "0035", "0080", "0160", "----"})});
    w.window.SelectRace(0);
    QVERIFY(!empty->isVisible());
    QCOMPARE(Count(w.window.findChild<QChartView*>(kOddsChartWin)).points_of_first, 4);
  }
};

QTEST_MAIN(OddsChartTest)
#include "odds_chart_gui.moc"
