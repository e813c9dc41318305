#include "analysis/day_list.h"

#include <algorithm>
#include <system_error>

#include "racing/cp932.h"
#include "racing/day_files.h"

namespace torvane {

std::vector<std::string> ListDays(const std::filesystem::path& data_dir) {
  std::vector<std::string> days;
  std::error_code ec;
  std::filesystem::directory_iterator it(data_dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = Utf8Path(it->path().filename());
    if (name.size() < kExtRA.size() || name.compare(name.size() - kExtRA.size(), kExtRA.size(), kExtRA) != 0)
      continue;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;
    // File names are UTF-8 on disk; the entry is the first 14 bytes of the CP932 name. A name
    // that CP932 cannot express cannot be a day of ours and is left out.
    std::optional<std::string> cp932 = Utf8ToCp932(name);
    if (!cp932) continue;
    days.push_back(cp932->substr(0, kDayEntryBytes));
  }
  std::sort(days.begin(), days.end(), std::greater<>());
  return days;
}

}  // namespace torvane
