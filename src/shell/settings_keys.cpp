/*
 * Lists every setting constant in per-type tables and gives each setting type a Read and Write
 * overload that hands its section, key and default to SettingsFile. Integer, boolean and string
 * defaults pass straight through. A date-time setting builds its default from a Clock on each read
 * and is written in the same FormatDateTime form, so it reads back as written.
 */
#include "shell/settings_keys.h"

#include <array>

namespace torvane {
namespace {

// A constant shows up in the All*Settings spans only if it is listed in its table here.
constexpr std::array kIntegerSettings{
    kLocateTop,         kLocateLeft,         kLocateWidth,       kLocateHeight,
    kSRFsimMokuhyoHai,  kSRFsimKaitensu,     kTimeFirst,         kTimeSecond,
    kTimeAutoRdataGet,  kKekkaDlgLocateTop,  kKekkaDlgLocateLeft, kPrintLocateTop,
    kPrintLocateLeft,   kPrintLocateWidth,   kPrintLocateHeight, kPrintZoomRatio,
};
constexpr std::array kBoolSettings{kDatalistClose, kTimeSeriesCapture};
constexpr std::array kStringSettings{kDirJikeiretu, kJvLinkConnection, kJvLinkTokenFile};
constexpr std::array kDateTimeSettings{kJvDataGetLastTime};

}  // namespace

std::filesystem::path SettingsFilePath(const std::filesystem::path& app_dir) {
  return app_dir / kSettingsFileName;
}

std::span<const IntegerSetting> AllIntegerSettings() { return kIntegerSettings; }
std::span<const BoolSetting> AllBoolSettings() { return kBoolSettings; }
std::span<const StringSetting> AllStringSettings() { return kStringSettings; }
std::span<const DateTimeSetting> AllDateTimeSettings() { return kDateTimeSettings; }

int Read(const SettingsFile& file, const IntegerSetting& setting) {
  return file.ReadInteger(setting.section, setting.key, setting.default_value);
}

bool Read(const SettingsFile& file, const BoolSetting& setting) {
  return file.ReadBool(setting.section, setting.key, setting.default_value);
}

std::string Read(const SettingsFile& file, const StringSetting& setting) {
  return file.ReadString(setting.section, setting.key, setting.default_value);
}

// The fallback is rebuilt from clock.Now() on every call, so with kJvDataGetLastTime's 8 days a
// missing LastTime reads as the time eight days before that read. ReadString wraps the fallback in
// the bracket quotes and strips them again, so it comes back unchanged.
std::string Read(const SettingsFile& file, const DateTimeSetting& setting, const Clock& clock) {
  const std::string fallback =
      FormatDateTime(AddDays(clock.Now(), -setting.default_days_before_now));
  return file.ReadString(setting.section, setting.key, fallback);
}

bool Write(SettingsFile& file, const IntegerSetting& setting, int value, std::string* error) {
  return file.WriteInteger(setting.section, setting.key, value, error);
}

bool Write(SettingsFile& file, const BoolSetting& setting, bool value, std::string* error) {
  return file.WriteBool(setting.section, setting.key, value, error);
}

bool Write(SettingsFile& file, const StringSetting& setting, std::string_view value,
           std::string* error) {
  return file.WriteString(setting.section, setting.key, value, error);
}

bool Write(SettingsFile& file, const DateTimeSetting& setting, const JapanTime& value,
           std::string* error) {
  return file.WriteString(setting.section, setting.key, FormatDateTime(value), error);
}

}  // namespace torvane
