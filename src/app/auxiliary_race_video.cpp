#include "app/auxiliary_race_video.h"

#include <QMessageBox>

#include "acquire/race_video.h"
#include "app/main_window.h"
#include "app/qt_text.h"

namespace torvane::app {

void PlayRaceVideoCommand(WindowServices& services) {
  RaceDayController& controller = services.controller;
  MainWindow& window = services.window;
  // The race counts as selected when the race list shows a selection.
  const int race = controller.day_loaded() ? window.SelectedRace() : -1;
  const RaceVideoResult result = PlayRaceVideo(
      services.link, controller.day_loaded() ? &controller.day() : nullptr, race);
  // These boxes come without a beep.
  if (!result.message.empty())
    QMessageBox::information(&window, window.windowTitle(), FromCp932(result.message));
}

}  // namespace torvane::app
