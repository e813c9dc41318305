// "JRA-RV": the selected race's video checked and played through JV-Link
// (acquire/race_video.h), with the information boxes of a missing day, race or video.
#pragma once

#include "app/window_commands.h"

namespace torvane::app {

void PlayRaceVideoCommand(WindowServices& services);

}  // namespace torvane::app
