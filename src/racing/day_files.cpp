#include "racing/day_files.h"

#include "racing/code_tables.h"
#include "racing/cp932.h"

namespace torvane {

std::optional<std::string> DayPartFromRaceKey(std::string_view race_key) {
  if (race_key.size() < 8) return std::nullopt;
  for (int i = 0; i < 8; ++i)
    if (race_key[i] < '0' || race_key[i] > '9') return std::nullopt;
  std::string out;
  out.reserve(kDayEntryBytes);
  out.append(race_key.substr(0, 4));
  out.append(CP932("年"));
  out.append(race_key.substr(4, 2));
  out.append(CP932("月"));
  out.append(race_key.substr(6, 2));
  out.append(CP932("日"));
  return out;
}

std::optional<std::string> NativeFileName(std::string_view name_cp932) {
  return Cp932ToUtf8(name_cp932);
}

bool IsSafeDayEntry(std::string_view entry) {
  if (entry.empty() || entry == "." || entry == "..") return false;
  // Walk CP932 characters so that a trail byte equal to '\\' (0x5C, as in "ソ") is not mistaken
  // for a separator, while a real '/' or '\\' is refused.
  for (size_t i = 0; i < entry.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(entry[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
  }
  auto native = NativeFileName(entry);
  return native && native->find('/') == std::string::npos;
}

std::optional<DayFilePaths> DayFiles(const std::filesystem::path& data_dir,
                                     std::string_view day_entry) {
  if (!IsSafeDayEntry(day_entry)) return std::nullopt;
  return DayFilePaths{data_dir, std::string(day_entry)};
}

std::filesystem::path DayFilePaths::File(std::string_view name_cp932) const {
  // The entry was checked; a track name or extension never holds a separator.
  return data_dir / PathFromUtf8(Cp932ToUtf8Lossy(name_cp932));
}

std::filesystem::path DayFilePaths::RA() const { return File(day_entry + std::string(kExtRA)); }
std::filesystem::path DayFilePaths::HR() const { return File(day_entry + std::string(kExtHR)); }
std::filesystem::path DayFilePaths::Odds(int kind) const {
  return File(day_entry + std::string(kExtOdds[kind >= 1 && kind <= 5 ? kind : 1]));
}
std::filesystem::path DayFilePaths::SE(std::string_view track_code) const {
  return File(day_entry + std::string(TrackName2(track_code)) + std::string(kExtSE));
}

}  // namespace torvane
