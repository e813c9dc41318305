/*
 * Keeps the signal-horse names in a sorted vector holding each name once, ignoring ASCII case,
 * with every look-up going through LowerBound's binary search. Load clears the list and feeds each
 * file line to Add, so Add's duplicate and line-break rules also apply to file contents. Save
 * writes the vector in that order.
 */
#include "shell/signal_horse_list.h"

#include <algorithm>
#include <system_error>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/cp932_text.h"

namespace torvane {

std::vector<std::string>::const_iterator SignalHorseList::LowerBound(
    std::string_view name) const {
  // The comparator must match the order Add inserts by, or the binary search would miss entries
  // and let duplicates in.
  return std::lower_bound(names_.begin(), names_.end(), name,
                          [](const std::string& entry, std::string_view wanted) {
                            return CompareIgnoreAsciiCase(entry, wanted) < 0;
                          });
}

bool SignalHorseList::Load(const std::filesystem::path& path, std::string* error) {
  names_.clear();
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(path, ec);
  // Any other type, such as a folder or a failed status query, leaves lines unset and fails with
  // the list already empty.
  if (st.type() == std::filesystem::file_type::not_found) return true;
  std::optional<std::vector<std::string>> lines;
  if (st.type() == std::filesystem::file_type::regular) lines = ReadLines(path);
  if (!lines) {
    if (error) *error = "cannot read " + Utf8Path(path);
    return false;
  }
  for (const std::string& line : *lines) Add(line);
  return true;
}

bool SignalHorseList::Save(const std::filesystem::path& path, std::string* error) const {
  return WriteLines(path, names_, error);
}

bool SignalHorseList::Add(std::string_view name) {
  if (name.find_first_of("\r\n") != std::string_view::npos) return false;
  auto at = LowerBound(name);
  if (at != names_.end() && CompareIgnoreAsciiCase(*at, name) == 0) return false;
  names_.insert(at, std::string(name));
  return true;
}

bool SignalHorseList::Remove(std::string_view name) {
  auto at = LowerBound(name);
  if (at == names_.end() || CompareIgnoreAsciiCase(*at, name) != 0) return false;
  names_.erase(at);
  return true;
}

bool SignalHorseList::Contains(std::string_view name) const {
  auto at = LowerBound(name);
  return at != names_.end() && CompareIgnoreAsciiCase(*at, name) == 0;
}

}  // namespace torvane
