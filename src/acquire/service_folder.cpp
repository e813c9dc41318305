/*
 * Reads a service folder's settings, stored-file listing, realtime schedule, video keys and record
 * files. Each one is validated strictly: malformed content gives jv::kServerBadResponse or
 * nullopt, and a missing file or folder counts as empty. Shared helpers parse digit time stamps
 * and split text into lines and words, and readers use them to check every field before accepting
 * a file.
 */
#include "acquire/service_folder.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "acquire/jv_link.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/settings_file.h"

namespace torvane::service {
namespace {

namespace fs = std::filesystem;

// This does not check its input; callers pass only text that IsDigits has accepted.
int DigitsValue(std::string_view text) {
  int v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}

// Splits a line at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 0x20) ++i;
    size_t start = i;
    while (i < line.size() && static_cast<unsigned char>(line[i]) > 0x20) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A speed: a plain decimal number above 0 and at most a million.
std::optional<double> ParseSpeed(std::string_view text) {
  // Only digits and at most one dot get through, so strtod never sees a sign or an exponent. "5."
  // and ".5" are accepted, while "." and "0" are rejected.
  if (text.empty() || text.size() > 32) return std::nullopt;
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return std::nullopt;
  }
  if (dots > 1 || text == ".") return std::nullopt;
  const double v = std::strtod(std::string(text).c_str(), nullptr);
  if (!(v > 0) || v > 1e6) return std::nullopt;
  return v;
}

bool IsNamePart(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-';
}

}  // namespace

bool IsDigits(std::string_view text, size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<JapanTime> ParseDigitTime(std::string_view d) {
  // Eight digits give a date at midnight, twelve add hour and minute, and fourteen add seconds.
  if (!IsDigits(d, d.size()) || (d.size() != 8 && d.size() != 12 && d.size() != 14))
    return std::nullopt;
  JapanTime t{DigitsValue(d.substr(0, 4)), DigitsValue(d.substr(4, 2)), DigitsValue(d.substr(6, 2)),
              0, 0, 0};
  if (d.size() >= 12) {
    t.hour = DigitsValue(d.substr(8, 2));
    t.minute = DigitsValue(d.substr(10, 2));
  }
  if (d.size() == 14) t.second = DigitsValue(d.substr(12, 2));
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  // A day past the month's end comes back as another date.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(t)) != t) return std::nullopt;
  return t;
}

std::optional<ServiceSettings> ReadServiceSettings(const fs::path& folder) {
  // Each key is optional, and an empty value keeps the default. Any value present but invalid
  // rejects the whole settings.
  const SettingsFile file(folder / kSettingsFile);
  ServiceSettings settings;
  const std::string start(TrimBlanks(file.ReadString("Clock", "Start", "")));
  if (!start.empty()) {
    // The clock start must be exactly 14 digits.
    settings.clock_start = IsDigits(start, 14) ? ParseDigitTime(start) : std::nullopt;
    if (!settings.clock_start) return std::nullopt;
  }
  const std::string speed(TrimBlanks(file.ReadString("Clock", "Speed", "")));
  if (!speed.empty()) {
    std::optional<double> v = ParseSpeed(speed);
    if (!v) return std::nullopt;
    settings.clock_speed = *v;
  }
  const std::string calls(TrimBlanks(file.ReadString("Download", "StatusCallsPerFile", "")));
  if (!calls.empty()) {
    std::optional<int> v = ParseSettingInteger(calls);
    if (!v || *v < 1 || *v > 1000) return std::nullopt;
    settings.status_calls_per_file = *v;
  }
  const std::string open(TrimBlanks(file.ReadString("Realtime", "SecondsPerOpen", "")));
  if (!open.empty()) {
    std::optional<int> v = ParseSettingInteger(open);
    if (!v || *v < 0 || *v > 600) return std::nullopt;
    settings.seconds_per_open = *v;
  }
  return settings;
}

int ListStoredFiles(const fs::path& folder, std::vector<StoredFile>& files) {
  files.clear();
  const fs::path dir = folder / kStoredFolder;
  std::error_code ec;
  // A missing stored folder is a valid empty listing; only an error while checking it fails.
  if (!fs::exists(dir, ec)) return ec ? jv::kServerBadResponse : jv::kOk;
  fs::directory_iterator it(dir, ec);
  if (ec) return jv::kServerBadResponse;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return jv::kServerBadResponse;
    const std::string name = Utf8Path(it->path().filename());
    // Files without the extension are skipped, but a misnamed or non-regular .jvd fails the whole
    // listing.
    if (name.size() < kStoredExtension.size() || !name.ends_with(kStoredExtension)) continue;
    if (!it->is_regular_file(ec)) return jv::kServerBadResponse;
    // "<14-digit time stamp>[_<label>].jvd"
    const std::string_view stem =
        std::string_view(name).substr(0, name.size() - kStoredExtension.size());
    // The stem's first 14 characters are the stamp and the rest is the label. A 14-digit stem
    // followed by "_a" passes, while a 13-digit stem fails because the stamp then includes a label
    // character.
    const std::string_view stamp = stem.substr(0, std::min<size_t>(14, stem.size()));
    const std::string_view label = stem.substr(stamp.size());
    const bool label_ok =
        label.empty() || (label.size() >= 2 && label[0] == '_' &&
                          std::all_of(label.begin() + 1, label.end(), IsNamePart));
    std::optional<JapanTime> t = IsDigits(stamp, 14) ? ParseDigitTime(stamp) : std::nullopt;
    if (!t || !label_ok) return jv::kServerBadResponse;
    files.push_back({name, std::string(stamp), ToUnixSeconds(*t), it->path()});
  }
  if (ec) return jv::kServerBadResponse;
  // Files are ordered by stamp, then by name, so files sharing a stamp keep a fixed order.
  std::sort(files.begin(), files.end(), [](const StoredFile& a, const StoredFile& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.name < b.name;
  });
  return jv::kOk;
}

int ReadSchedule(const fs::path& folder, std::vector<RaceSchedule>& races) {
  races.clear();
  const fs::path path = folder / kRealtimeFolder / kScheduleFile;
  std::error_code ec;
  if (!fs::exists(path, ec)) return ec ? jv::kServerBadResponse : jv::kOk;
  std::optional<std::string> text = ReadFileBytes(path);
  if (!text) return jv::kServerBadResponse;
  std::set<std::string> keys;
  for (const std::string& line : ListLines(*text)) {
    // key, sales start, post time, results out ("-" when they never come out); times are
    // yyyymmddhhnn, or hhnn on the race's own date.
    std::vector<std::string_view> w = Words(line);
    // Each line needs four words and a 16-digit key that appears only once; one bad line rejects
    // the schedule.
    if (w.size() != 4 || !IsDigits(w[0], 16) || !keys.insert(std::string(w[0])).second)
      return jv::kServerBadResponse;
    const std::string_view date = w[0].substr(0, 8);
    auto when = [&](std::string_view word) -> std::optional<std::int64_t> {
      std::optional<JapanTime> t;
      // A four-digit hhnn is prefixed with the key's first eight digits, taken as the race's date.
      if (IsDigits(word, 4)) t = ParseDigitTime(std::string(date) + std::string(word));
      else if (IsDigits(word, 12)) t = ParseDigitTime(word);
      if (!t) return std::nullopt;
      return ToUnixSeconds(*t);
    };
    RaceSchedule race;
    race.key = std::string(w[0]);
    std::optional<std::int64_t> sales = when(w[1]), post = when(w[2]);
    // Sales may not start after post time, and results may not come out before it.
    if (!sales || !post || *sales > *post) return jv::kServerBadResponse;
    race.sales_start = *sales;
    race.post = *post;
    if (w[3] != "-") {
      race.results_out = when(w[3]);
      if (!race.results_out || *race.results_out < *post) return jv::kServerBadResponse;
    }
    races.push_back(std::move(race));
  }
  std::sort(races.begin(), races.end(),
            [](const RaceSchedule& a, const RaceSchedule& b) { return a.key < b.key; });
  return jv::kOk;
}

std::optional<fs::path> FindFileNamed(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    // The name must match exactly and the entry must be a regular file; an iteration error gives
    // nullopt.
    if (Utf8Path(it->path().filename()) == name && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> ReadRecordLines(const fs::path& path) {
  std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return std::nullopt;
  // Only completely empty lines are removed; lines holding blanks stay.
  std::erase_if(*lines, [](const std::string& line) { return line.empty(); });
  return lines;
}

std::optional<RecordKind> KindOf(std::string_view record) {
  // The first two characters are compared with every kind's code; no match gives nullopt.
  const std::string_view code = record.substr(0, 2);
  for (int k = 0; k < kRecordKindCount; ++k) {
    const auto kind = static_cast<RecordKind>(k);
    if (RecordKindCode(kind) == code) return kind;
  }
  return std::nullopt;
}

bool IsWellFormedRecord(std::string_view record) {
  // A record must reach at least the end of its race key, and its first two characters must be
  // uppercase letters or digits.
  if (record.size() < static_cast<size_t>(head::kRaceKey + head::kRaceKeyLen - 1)) return false;
  for (char c : record.substr(0, 2))
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  std::optional<RecordKind> kind = KindOf(record);
  // A known kind must have exactly its stored width, while an unknown kind passes at any length.
  return !kind || record.size() == static_cast<size_t>(StoredWidth(*kind));
}

int ReadVideoKeys(const fs::path& folder, std::vector<std::string>& keys) {
  keys.clear();
  const fs::path path = folder / kVideoFolder / kVideoList;
  std::error_code ec;
  if (!fs::exists(path, ec)) return ec ? jv::kServerBadResponse : jv::kOk;
  std::optional<std::string> text = ReadFileBytes(path);
  if (!text) return jv::kServerBadResponse;
  for (const std::string& line : ListLines(*text)) {
    // Every line must be exactly 12 digits, and the file order is kept.
    if (!IsDigits(line, 12)) return jv::kServerBadResponse;
    keys.push_back(line);
  }
  return jv::kOk;
}

std::vector<std::string> ListLines(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(text)) {
    std::string_view t = TrimBlanks(line);
    // Lines are trimmed, and blank lines and lines starting with '#' or ';' are dropped.
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    out.emplace_back(t);
  }
  return out;
}

}  // namespace torvane::service
