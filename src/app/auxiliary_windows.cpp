// The auxiliary commands of the main window: the copy window, the bet file and its notation
// window, the signal-horse window, the companion import with its folder, and the race video.
#include "app/auxiliary_bet_file.h"
#include "app/auxiliary_companion.h"
#include "app/auxiliary_copy_window.h"
#include "app/auxiliary_race_video.h"
#include "app/auxiliary_signal_horses.h"
#include "app/qt_text.h"
#include "app/window_commands.h"

namespace torvane::app {

void RegisterAuxiliaryCommands(CommandTable& commands, WindowServices& services) {
  WindowServices* s = &services;
  commands[Tr("クリップボードへコピー")] = [s] { OpenCopyWindow(*s); };
  commands[Tr("買い目ﾌｧｲﾙ")] = [s] { WriteBetFileCommand(*s); };
  commands[Tr("買い目ﾌｧｲﾙ表記設定")] = [s] { OpenNotationWindow(*s); };
  commands[Tr("Myｼｸﾞﾅﾙ馬")] = [s] { OpenSignalHorseWindow(*s); };
  commands[Tr("時系列ｵｯｽﾞより取得")] = [s] { ImportCompanionOddsCommand(*s); };
  commands[Tr("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定")] = [s] { ChooseCompanionFolderCommand(*s); };
  commands[Tr("JRA-RV")] = [s] { PlayRaceVideoCommand(*s); };
}

}  // namespace torvane::app
