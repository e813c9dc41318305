// What the window tests share: the main window over an application folder with the emulated
// JV-Link and a clock standing still, a golden day copied into a folder, an answerer of modal
// message boxes, and finding a button by its caption.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <utility>

#include "acquire/emulated_jv_link.h"
#include "app/main_window.h"
#include "app/race_day_controller.h"
#include "shell/registry.h"
#include "shell/startup.h"

namespace torvane::test {

// The main window as the program builds it, shown: JV-Link plays `service` (default: the
// application folder's "service", usually missing), the clock stands at `now`.
struct TestWindow {
  explicit TestWindow(const std::filesystem::path& app_dir,
                      const std::filesystem::path& service = {},
                      JapanTime now = JapanTime{2026, 6, 6, 12, 0, 0})
      : clock(now),
        link(service.empty() ? app_dir / "service" : service, clock),
        controller(StartUp(app_dir, clock, registry), clock),
        window(controller, link, clock) {
    window.show();
  }
  FixedClock clock;
  EmulatedJvLink link;
  NoRegistry registry;
  app::RaceDayController controller;
  app::MainWindow window;
};

// Copies the Data folder of a golden meeting day (tests/data/golden/<day>) into app_dir/Data.
inline void CopyGoldenDay(const std::filesystem::path& app_dir, const char* day = "2015-06-07") {
  std::filesystem::copy(std::filesystem::path(TORVANE_TEST_DATA_DIR) / "golden" / day / "Data",
                        app_dir / "Data",
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
}

// Answers every modal message box while it lives, keeping their texts.
struct BoxAnswerer {
  BoxAnswerer() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        box->accept();
      }
    });
    timer.start(10);
  }
  // The texts seen since the last call.
  QStringList Take() { return std::exchange(texts, {}); }
  QStringList texts;
  QTimer timer;
};

// The first button under `parent` with that caption; null when there is none.
inline QPushButton* ButtonNamed(QWidget* parent, const QString& caption) {
  for (QPushButton* button : parent->findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

}  // namespace torvane::test
