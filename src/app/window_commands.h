// The commands of the main window that open other windows or talk to JV-Link, by name (the
// caption of the button or menu item that runs them: "JVデータ取得", "速報ｵｯｽﾞ", "印刷", …).
// The main window runs a command by name; each family of windows registers its commands here
// from its own files, with the services of the main window it needs.
#pragma once

#include <QCheckBox>
#include <QString>
#include <functional>
#include <map>

#include "acquire/jv_link.h"
#include "acquire/odds_capture.h"
#include "acquire/odds_fetch.h"
#include "shell/clock.h"

namespace torvane::app {

class MainWindow;
class RaceDayController;

// What the main window lends its commands.
struct WindowServices {
  MainWindow& window;
  RaceDayController& controller;
  JvLink& link;        // JV-Link (the emulated service on these machines); JVInit is done
  const Clock& clock;  // the program's clock (the service's: virtual in the demo)
  // The reload of the loaded day after odds or results were stored, held back while a load runs
  // (MainWindow::LoadDay brackets every load with it).
  DayReloadGate& reload_gate;
  // The odds archive's capture that every odds fetch and the companion import hand their records
  // to (off when the archive could not be opened).
  OddsCapture* odds_capture = nullptr;
};

// Commands by name; a command receives nothing and reports through its own windows.
using CommandTable = std::map<QString, std::function<void()>>;

// Download window, odds schedule window, automatic and quick odds, time settings, results
// download and results window, timers, the service's odds time series into the archive
// ("JVデータ取得", "ｵｯｽﾞ手動取得", "ｵｯｽﾞ自動取得", "速報ｵｯｽﾞ", "ﾃﾞｰﾀ取得時刻設定", "結果情報 表示",
// "結果情報 取得", "時系列ｵｯｽﾞを履歴へ取込").
void RegisterAcquisitionCommands(CommandTable& commands, WindowServices& services);

// Copy window and context copy, bet file and its notation window, signal horses, companion
// import and its folder, race video ("クリップボードへコピー", "買い目ﾌｧｲﾙ", "買い目ﾌｧｲﾙ表記設定",
// "Myｼｸﾞﾅﾙ馬", "時系列ｵｯｽﾞより取得", "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定", "JRA-RV").
void RegisterAuxiliaryCommands(CommandTable& commands, WindowServices& services);

// Printing the analysis page with its preview, printer set-up ("印刷", "ﾌﾟﾘﾝﾀの設定").
void RegisterPrintCommands(CommandTable& commands, WindowServices& services);

// The 検証 window: what following each signal would have returned over the stored days ("検証").
void RegisterBacktestCommands(CommandTable& commands, WindowServices& services);

// The developer statistics and outputs, present only with the developer marker ("統計書込",
// "統計計算", "統計コース別", "統計条件別", "統計頭数別", "的中", "穴的中").
void RegisterDeveloperCommands(CommandTable& commands, WindowServices& services);

}  // namespace torvane::app
