// Every section, key and default value of the settings file, in one table.
//
// Windows and commands address settings through these constants rather than spelling sections and
// keys themselves, so a name or a default lives in one place. The settings file is "torvane.ini"
// in the application folder (named after the GUI executable "torvane"; the command-line tool
// shares the same file).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/clock.h"
#include "shell/settings_file.h"

namespace torvane {

inline constexpr std::string_view kSettingsFileName = "torvane.ini";

std::filesystem::path SettingsFilePath(const std::filesystem::path& app_dir);

struct IntegerSetting {
  std::string_view section;
  std::string_view key;
  int default_value;
};

struct BoolSetting {
  std::string_view section;
  std::string_view key;
  bool default_value;
};

struct StringSetting {
  std::string_view section;
  std::string_view key;
  std::string_view default_value;  // CP932
};

// A date and time "yyyy/mm/dd hh:nn:ss" whose default is the current Japan time minus some days.
struct DateTimeSetting {
  std::string_view section;
  std::string_view key;
  int default_days_before_now;
};

// Main window placement.
inline constexpr IntegerSetting kLocateTop{"locate", "top", 10};
inline constexpr IntegerSetting kLocateLeft{"locate", "left", 10};
inline constexpr IntegerSetting kLocateWidth{"locate", "width", 950};
inline constexpr IntegerSetting kLocateHeight{"locate", "height", 700};

// The companion viewer's data folder (empty until found or chosen).
inline constexpr StringSetting kDirJikeiretu{"Dir", "jikeiretu", ""};

// The JV-Link the program uses ("" or "auto", "emulated", "com", "tcp://HOST:PORT";
// acquire/jv_link_connection.h) and, with a bridge, the file holding the bridge's token.
inline constexpr StringSetting kJvLinkConnection{"JVLink", "Connection", ""};
inline constexpr StringSetting kJvLinkTokenFile{"JVLink", "TokenFile", ""};

// Menu tick "読込後、ﾃﾞｰﾀﾘｽﾄを消す".
inline constexpr BoolSetting kDatalistClose{"datalist", "close", false};

// Trio simulation: target payout and number of tickets.
inline constexpr IntegerSetting kSRFsimMokuhyoHai{"SRFsim", "MokuhyoHai", 10000};
inline constexpr IntegerSetting kSRFsimKaitensu{"SRFsim", "Kaitensu", 50};

// Odds acquisition timing: first snapshot at HHMM, second snapshot minutes before post time,
// automatic results every so many minutes.
inline constexpr IntegerSetting kTimeFirst{"Time", "First", 940};
inline constexpr IntegerSetting kTimeSecond{"Time", "Second", 20};
inline constexpr IntegerSetting kTimeAutoRdataGet{"Time", "AutoRdataGet", 15};
// Series capture: the automatic acquisition also polls the races between the snapshots and keeps
// every announcement in the odds archive (0/1).
inline constexpr BoolSetting kTimeSeriesCapture{"Time", "SeriesCapture", false};

// Last stored-data download.
inline constexpr DateTimeSetting kJvDataGetLastTime{"JvDataGet", "LastTime", 8};

// Results window placement.
inline constexpr IntegerSetting kKekkaDlgLocateTop{"kekkaDlglocate", "top", 10};
inline constexpr IntegerSetting kKekkaDlgLocateLeft{"kekkaDlglocate", "left", 10};

// Print-all window placement and zoom.
inline constexpr IntegerSetting kPrintLocateTop{"Printlocate", "top", 10};
inline constexpr IntegerSetting kPrintLocateLeft{"Printlocate", "left", 10};
inline constexpr IntegerSetting kPrintLocateWidth{"Printlocate", "width", 630};
inline constexpr IntegerSetting kPrintLocateHeight{"Printlocate", "height", 450};
inline constexpr IntegerSetting kPrintZoomRatio{"PrintZoom", "ratio", 1};

// The whole table, by type.
std::span<const IntegerSetting> AllIntegerSettings();
std::span<const BoolSetting> AllBoolSettings();
std::span<const StringSetting> AllStringSettings();
std::span<const DateTimeSetting> AllDateTimeSettings();

int Read(const SettingsFile& file, const IntegerSetting& setting);
bool Read(const SettingsFile& file, const BoolSetting& setting);
std::string Read(const SettingsFile& file, const StringSetting& setting);
std::string Read(const SettingsFile& file, const DateTimeSetting& setting, const Clock& clock);

bool Write(SettingsFile& file, const IntegerSetting& setting, int value,
           std::string* error = nullptr);
bool Write(SettingsFile& file, const BoolSetting& setting, bool value,
           std::string* error = nullptr);
bool Write(SettingsFile& file, const StringSetting& setting, std::string_view value,
           std::string* error = nullptr);
bool Write(SettingsFile& file, const DateTimeSetting& setting, const JapanTime& value,
           std::string* error = nullptr);

}  // namespace torvane
