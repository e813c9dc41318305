// Printing from the desktop window under the offscreen platform, on the golden meeting day: the
// analysis page and the schedule as PDFs whose text layer reads back (kanji included), the
// refusal without a day, the print window with its saved zoom and placement, and printing
// without a printer, which saves a PDF instead.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "acquire/emulated_jv_link.h"
#include "app/main_window.h"
#include "gui/gui_support.h"
#include "app/print_preview_window.h"
#include "app/print_windows.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "racing/bytes.h"
#include "shell/registry.h"
#include "shell/settings_keys.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

using namespace torvane;
using namespace torvane::app;

namespace {

const QString kDemoDay = QString::fromUtf8("2015年06月07日");
constexpr int kDemoRace = 10;  // race-list position

// The golden meeting day's data folder (both snapshots and payoffs of every race).
std::filesystem::path GoldenData() {
  return std::filesystem::path(TORVANE_TEST_DATA_DIR) / "golden" / "2015-06-07" / "Data";
}

// The window over an application folder holding a copy of the golden day.
struct Window : test::TestWindow {
  explicit Window(const std::filesystem::path& app_dir)
      : TestWindow(app_dir, {}, JapanTime{2015, 6, 7, 18, 0, 0}) {}
};

struct GoldenCopy {
  GoldenCopy() { test::CopyTree(GoldenData(), dir.path() / "Data"); }
  test::TempDir dir;
};

// The text layer of a PDF (pdftotext); empty when it cannot be read.
QString PdfText(const QString& pdf) {
  QProcess process;
  process.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// With TORVANE_PRINT_KEEP set to a folder, a copy of an output goes there to be looked at.
void Keep(const QString& file) {
  const QString folder = qEnvironmentVariable("TORVANE_PRINT_KEEP");
  if (!folder.isEmpty()) QFile::copy(file, folder + "/" + QFileInfo(file).fileName());
}
void KeepImage(QWidget* widget, const QString& name) {
  const QString folder = qEnvironmentVariable("TORVANE_PRINT_KEEP");
  if (!folder.isEmpty()) widget->grab().save(folder + "/" + name);
}

// Answers every modal box with `answer` while it runs.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) answer_(modal);
    });
    timer_.start(20);
  }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
};

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext (poppler-utils) missing");
  }

  void AnalysisPdfReadsBack() {
    GoldenCopy demo;
    Window w(demo.dir.path());
    QString error;
    // Without a day the page is refused with the print command's message.
    QVERIFY(!PrintAnalysisPdf(w.controller, "/nonexistent/x.pdf", &error));
    QCOMPARE(error, QString::fromUtf8("開催日ﾃﾞｰﾀを読み込んでください。"));

    QVERIFY(w.window.LoadDay(ToCp932(kDemoDay)));
    w.window.SelectRace(kDemoRace);
    const QString pdf = QString::fromStdString((demo.dir.path() / "race.pdf").string());
    QVERIFY2(PrintAnalysisPdf(w.controller, pdf, &error), qPrintable(error));
    Keep(pdf);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QString::fromUtf8("Torvane分析データ")), qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("馬名")));
    QVERIFY(text.contains(QString::fromUtf8("馬連20頻度グラフ")));
    // Every horse name of the analysis table reads back (馬 as 馬, not a radical).
    const Grid* table = w.controller.model().FindGrid("StringGrid10");
    QVERIFY(table != nullptr && table->size() > 5);
    for (size_t row = 1; row < table->size(); ++row) {
      const QString name = FromCp932((*table)[row][3]).trimmed();  // full-width blanks too
      QVERIFY2(text.contains(name), qPrintable(name));
    }
  }

  void SchedulePdfReadsBack() {
    GoldenCopy demo;
    Window w(demo.dir.path());
    QVERIFY(w.window.LoadDay(ToCp932(kDemoDay)));
    const QString pdf = QString::fromStdString((demo.dir.path() / "schedule.pdf").string());
    QString error;
    QVERIFY2(PrintSchedulePdf(w.controller, pdf, &error), qPrintable(error));
    Keep(pdf);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(kDemoDay), qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("発走時刻")));
    QVERIFY(text.contains(QString::fromUtf8("取得済時刻")));
    QVERIFY(text.contains(QString::fromUtf8("ｵｯｽﾞ取得ｽｹｼﾞｭｰﾙ表")));
  }

  void PrintWindowKeepsZoomAndPlacement() {
    GoldenCopy demo;
    {
      SettingsFile settings(SettingsFilePath(demo.dir.path()));
      QVERIFY(Write(settings, kPrintZoomRatio, 3));
      QVERIFY(Write(settings, kPrintLocateLeft, 40));
      QVERIFY(Write(settings, kPrintLocateTop, 30));
      QVERIFY(Write(settings, kPrintLocateWidth, 700));
      QVERIFY(Write(settings, kPrintLocateHeight, 520));
    }
    Window w(demo.dir.path());
    QVERIFY(w.window.LoadDay(ToCp932(kDemoDay)));
    w.window.SelectRace(kDemoRace);
    w.window.Run(Tr("印刷"));
    auto* preview = w.window.findChild<PrintPreviewWindow*>("AllPrintForm");
    QVERIFY(preview != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->windowTitle(), QString::fromUtf8("Torvane分析結果印刷"));
    QCOMPARE(preview->ZoomIndex(), 3);
    QCOMPARE(preview->size(), QSize(700, 520));
    QCOMPARE(preview->pages().size(), size_t{1});
    KeepImage(preview, "print_preview.png");

    // A zoom change is stored at once; closing stores the placement.
    preview->findChildren<QRadioButton*>().at(0)->click();
    SettingsFile& settings = w.controller.startup().settings;
    QCOMPARE(Read(settings, kPrintZoomRatio), 0);
    preview->resize(650, 480);
    preview->close();
    QCOMPARE(Read(settings, kPrintLocateWidth), 650);
    QCOMPARE(Read(settings, kPrintLocateHeight), 480);

    // The next page opens with the stored zoom.
    w.window.Run(Tr("印刷"));
    QCOMPARE(preview->ZoomIndex(), 0);
    preview->close();
  }

  void PrintWithoutPrinterSavesPdf() {
    GoldenCopy demo;
    Window w(demo.dir.path());
    QVERIFY(w.window.LoadDay(ToCp932(kDemoDay)));
    w.window.SelectRace(kDemoRace);
    w.window.Run(Tr("印刷"));
    auto* preview = w.window.findChild<PrintPreviewWindow*>("AllPrintForm");
    QVERIFY(preview != nullptr);
    preview->SetPrinterCheck([] { return false; });
    const QString pdf = QString::fromStdString((demo.dir.path() / "saved.pdf").string());
    QString title;
    {
      ModalAnswer answer([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
          title = dialog->windowTitle();
          // Typed into the name field (selectFile of a file not yet there is not dependable).
          dialog->findChild<QLineEdit*>("fileNameEdit")->setText(pdf);
          static_cast<QDialog*>(dialog)->accept();
        }
      });
      preview->Print();
    }
    QVERIFY2(title.startsWith(QString::fromUtf8("プリンタが登録されていません")), qPrintable(title));
    QVERIFY(PdfText(pdf).contains(QString::fromUtf8("Torvane分析データ")));
    preview->close();
  }

  void ScheduleCommandPreviewsThePages() {
    GoldenCopy demo;
    Window w(demo.dir.path());
    QVERIFY(w.window.LoadDay(ToCp932(kDemoDay)));
    QString caption;
    size_t pages = 0;
    {
      ModalAnswer answer([&](QWidget* modal) {
        if (auto* preview = qobject_cast<PrintPreviewWindow*>(modal)) {
          caption = preview->windowTitle();
          pages = preview->pages().size();
          KeepImage(preview, "print_schedule_preview.png");
          preview->reject();
        }
      });
      w.window.Run(Tr("ｽｹｼﾞｭｰﾙ印刷"));
    }
    QCOMPARE(caption, QString::fromUtf8("ｵｯｽﾞ取得ｽｹｼﾞｭｰﾙ表印刷"));
    QCOMPARE(pages, size_t{1});
  }
};

QTEST_MAIN(PrintTest)
#include "print_gui.moc"
