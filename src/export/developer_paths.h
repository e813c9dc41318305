// The developer outputs' folder AppDir/"HPupload" and the names of the files in it.
//
// Only the hit list's name is built from data (the meeting date of the day's first race): a date
// is accepted only as eight ASCII digits, so that name can never leave the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kHpUploadFolderName = "HPupload";
inline constexpr std::string_view kCumulativeHitsFileName = "Manbaken.txt";
inline constexpr std::string_view kStatisticsFileName = "tokei.txt";
inline constexpr std::string_view kWideRatioFileName = "tokeiWid1.txt";
inline constexpr std::string_view kWideRatioByCourseFileName = "tokeiWid1CC.txt";
inline constexpr std::string_view kWideRatioByConditionFileName = "tokeiWid1JO.txt";
inline constexpr std::string_view kWideRatioByHorsesFileName = "tokeiWid1TO.txt";

// AppDir/"HPupload".
std::filesystem::path HpUploadDir(const std::filesystem::path& app_dir);

// True when text is exactly `length` ASCII digits.
bool IsAsciiDigits(std::string_view text, size_t length);

// "TK" + yyyymmdd + ".txt"; nullopt unless the date is eight ASCII digits.
std::optional<std::string> HitListFileName(std::string_view yyyymmdd);

// Creates AppDir/"HPupload" when missing; false (error UTF-8) when it cannot be made.
bool EnsureHpUploadDir(const std::filesystem::path& app_dir, std::string* error);

}  // namespace torvane
