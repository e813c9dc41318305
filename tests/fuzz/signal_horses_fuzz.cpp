// The signal-horse list: an arbitrary "memoba.mem" loaded, names added and removed, rows and names
// deleted as the window deletes them, and the list saved and loaded again.
//
// Input chunks (fuzz_support.h): 0 the file, 1 names to register (one a line), 2 names to remove
// (one a line), 3 two bytes: the first and last table row to delete.
// Properties checked after every step: the list is sorted and holds no name twice (ignoring ASCII
// case), Contains agrees with a plain search, Add and Remove report what they did, and a saved
// list loads back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "auxiliary/signal_horse_edits.h"
#include "fuzz/fuzz_support.h"
#include "shell/atomic_file.h"
#include "shell/cp932_text.h"
#include "shell/signal_horse_list.h"

namespace {

using namespace torvane;

void CheckSorted(const SignalHorseList& list) {
  const std::vector<std::string>& names = list.names();
  for (size_t i = 1; i < names.size(); ++i)
    FUZZ_CHECK(CompareIgnoreAsciiCase(names[i - 1], names[i]) < 0, names[i - 1] + " / " + names[i]);
  for (const std::string& name : names) {
    FUZZ_CHECK(list.Contains(name), name);
    FUZZ_CHECK(name.find_first_of("\r\n") == std::string::npos, name);
  }
}

bool PlainContains(const SignalHorseList& list, std::string_view name) {
  for (const std::string& entry : list.names())
    if (EqualsIgnoreAsciiCase(entry, name)) return true;
  return false;
}

void CheckSaveLoad(const SignalHorseList& list, const std::filesystem::path& file) {
  if (!list.Save(file)) return;
  SignalHorseList again;
  FUZZ_CHECK(again.Load(file), "a saved list could not be loaded");
  FUZZ_CHECK(again.names() == list.names(), "a saved list loads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("signal-horses");
  folder.Clear();
  std::string parts[4];
  for (const fuzz::Chunk& c : fuzz::SplitChunks(data, size, 4)) parts[c.file] = std::string(c.bytes);
  const std::filesystem::path file = folder.path() / std::string(kSignalHorseFileName);
  fuzz::WriteScratchFile(file, parts[0]);

  SignalHorseList list;
  FUZZ_CHECK(list.Load(file), "an existing regular file could not be loaded");
  CheckSorted(list);
  CheckSaveLoad(list, file);

  // Names split at LF only, so that a CR stays inside a name and Add must refuse it.
  auto names_of = [](const std::string& text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos <= text.size() && !text.empty()) {
      size_t lf = text.find('\n', pos);
      names.push_back(text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos));
      if (lf == std::string::npos) break;
      pos = lf + 1;
    }
    return names;
  };
  const std::vector<std::string> adds = names_of(parts[1]);
  const std::vector<std::string> removes = names_of(parts[2]);

  for (const std::string& name : adds) {
    const size_t before = list.size();
    const bool present = PlainContains(list, name);
    const bool added = list.Add(name);
    FUZZ_CHECK(added == (!present && name.find_first_of("\r\n") == std::string::npos), name);
    FUZZ_CHECK(list.size() == before + (added ? 1 : 0), name);
    FUZZ_CHECK(list.Contains(name) == PlainContains(list, name), name);
  }
  CheckSorted(list);
  for (const std::string& name : removes) {
    const size_t before = list.size();
    const bool present = PlainContains(list, name);
    FUZZ_CHECK(list.Remove(name) == present, name);
    FUZZ_CHECK(list.size() == before - (present ? 1 : 0), name);
    FUZZ_CHECK(!list.Contains(name) && !PlainContains(list, name), name);
  }
  CheckSorted(list);
  CheckSaveLoad(list, file);

  // The window's edits.
  SignalHorseSave saved = RegisterSignalHorses(list, adds, file);
  CheckSorted(list);
  if (saved == SignalHorseSave::Saved) {
    SignalHorseList again;
    FUZZ_CHECK(again.Load(file) && again.names() == list.names(), "registered list not on disk");
  }
  FUZZ_CHECK((saved == SignalHorseSave::NotSaved) == list.empty(), "");

  const size_t rows = list.size();
  const size_t first = parts[3].size() > 0 ? static_cast<unsigned char>(parts[3][0]) : 0;
  const size_t last = parts[3].size() > 1 ? static_cast<unsigned char>(parts[3][1]) : first;
  DeleteSignalHorseRows(list, first, last);
  CheckSorted(list);
  if (rows > 0 && first <= last && last >= 1 && first <= rows) {
    const size_t gone = std::min(last, rows) - std::max<size_t>(first, 1) + 1;
    if (gone == rows)
      FUZZ_CHECK(list.size() == 1 && list.names()[0].empty(), "an emptied table keeps one row");
    else
      FUZZ_CHECK(list.size() == rows - gone, "");
  } else {
    FUZZ_CHECK(list.size() == rows, "a range outside the rows deleted something");
  }

  std::vector<std::string> missing;
  const SignalHorseList kept = list;
  const bool all_found = DeleteSignalHorses(list, removes, &missing);
  CheckSorted(list);
  if (!all_found) {
    FUZZ_CHECK(list.names() == kept.names(), "a failed deletion changed the list");
    FUZZ_CHECK(!missing.empty(), "");
  } else {
    for (const std::string& name : removes)
      FUZZ_CHECK(!PlainContains(list, name) || (name.empty() && list.size() == 1), name);
  }
  CheckSaveLoad(list, file);
  return 0;
}
