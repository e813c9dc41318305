#include "app/developer_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"

namespace torvane::app {
namespace {

DeveloperFileOpener& Opener() {
  static DeveloperFileOpener opener = [](const std::filesystem::path& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  };
  return opener;
}

// The window disabled while a loop runs; window messages are let through between steps so that
// it repaints, user input is held back.
class BusyWindow {
 public:
  explicit BusyWindow(MainWindow& window) : window_(window) { window_.setEnabled(false); }
  ~BusyWindow() { window_.setEnabled(true); }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;
  void Step() {
    window_.setEnabled(false);  // a day load enables the window again when it ends
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  MainWindow& window_;
};

void Report(WindowServices& services, const StatisticsFileResult& result) {
  if (!result.ok) services.window.ShowMessage(QString::fromStdString(result.error));
}

}  // namespace

void SetDeveloperFileOpener(DeveloperFileOpener opener) { Opener() = std::move(opener); }

int WriteHitListCommand(WindowServices& services, HitThresholds thresholds) {
  RaceDayController& controller = services.controller;
  if (!controller.day_loaded()) return 0;
  std::vector<Hit> hits;
  {
    BusyWindow busy(services.window);
    // The race count is read again each time: a results reload may come in between races.
    for (int i = 0; i < static_cast<int>(controller.race_list().size()) && i < kSlotCount; ++i) {
      const DayData& day = controller.day();
      if (day.Slots[i].Horses() <= kHitMinimumHorsesExclusive) continue;
      services.window.SelectRace(i);
      for (Hit& hit : FindHits(controller.model(), day.Slots[i], day.RawRA[i].view(), thresholds))
        hits.push_back(std::move(hit));
      busy.Step();
    }
  }
  const HitListSave saved = SaveHitLists(controller.startup().app_dir, DayDate(controller.day()), hits);
  if (!saved.error.empty()) {
    services.window.ShowMessage(QString::fromStdString(saved.error));
    return static_cast<int>(hits.size());
  }
  if (saved.written) {
    Opener()(saved.hit_list);
    QApplication::clipboard()->setText(FromCp932(saved.hit_list_text));
  }
  return static_cast<int>(hits.size());
}

// Every day is loaded into a day data of its own rather than into the window, which would
// redraw its pages for each of hundreds of days; a day that does not load cleanly is loaded by
// the window instead, to show its message. The window ends on the last day loaded, as if it had
// loaded them all.
int WriteStatisticsSourceCommand(WindowServices& services) {
  RaceDayController& controller = services.controller;
  std::vector<std::string> lines;
  {
    BusyWindow busy(services.window);
    const QStringList entries = services.window.DayListEntries();
    std::unique_ptr<DayData> day = NewDayData();
    Deriver deriver;
    std::string last_loaded;  // loaded here, not yet by the window
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
      const std::string entry = ToCp932(entries[i]);
      if (!StatisticsIncludesDay(entry)) continue;
      const DayLoadResult r = controller.LoadDayInto(*day, deriver, entry);
      if (r.outcome == LoadOutcome::Loaded && r.write_error.empty()) {
        for (std::string& line : DayStatisticsLines(*day, static_cast<int>(r.race_list.size())))
          lines.push_back(std::move(line));
        last_loaded = entry;
      } else {
        last_loaded.clear();
        if (services.window.LoadDay(entry)) {
          for (std::string& line : DayStatisticsLines(
                   controller.day(), static_cast<int>(controller.race_list().size())))
            lines.push_back(std::move(line));
        }
      }
      busy.Step();
    }
    if (!last_loaded.empty()) services.window.LoadDay(last_loaded);
  }
  const StatisticsFileResult result = WriteStatisticsSource(controller.startup().app_dir, lines);
  Report(services, result);
  return result.ok ? static_cast<int>(lines.size()) : -1;
}

void WriteWideRatioCommand(WindowServices& services) {
  Report(services, WriteWideRatioFile(services.controller.startup().app_dir));
}

void WriteGroupedRatioCommand(WindowServices& services, StatisticsGrouping grouping) {
  Report(services, WriteGroupedRatioFile(services.controller.startup().app_dir, grouping));
}

}  // namespace torvane::app
