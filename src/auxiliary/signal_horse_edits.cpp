/*
 * Edits a SignalHorseList as the window's table does. Registering appends names and saves the
 * whole list. Deleting, by a range of rows or by name, marks rows to drop and rebuilds the list
 * from the rest, putting one empty row back when none remain. Only registering writes the file;
 * the deletions change the list in memory alone.
 */
#include "auxiliary/signal_horse_edits.h"

#include "shell/cp932_text.h"

namespace torvane {
namespace {

// Rebuilds the list from the table rows that stay (keep[i] for the i-th name); a table left
// without rows keeps one empty row.
void KeepRows(SignalHorseList& list, const std::vector<bool>& keep) {
  std::vector<std::string> rows;
  const std::vector<std::string>& names = list.names();
  // keep must hold one flag for each name in the list.
  for (size_t i = 0; i < names.size(); ++i)
    if (keep[i]) rows.push_back(names[i]);
  if (rows.empty()) rows.emplace_back();
  list.Clear();
  for (const std::string& row : rows) list.Add(row);
}

}  // namespace

SignalHorseSave RegisterSignalHorses(SignalHorseList& list, const std::vector<std::string>& names,
                                     const std::filesystem::path& file, std::string* error) {
  for (const std::string& name : names) list.Add(name);
  // Once anything is in the list it is saved, even when names was empty.
  if (list.empty()) return SignalHorseSave::NotSaved;
  return list.Save(file, error) ? SignalHorseSave::Saved : SignalHorseSave::SaveFailed;
}

void DeleteSignalHorseRows(SignalHorseList& list, size_t first, size_t last) {
  const size_t count = list.size();
  // For example, with 5 rows: 0..3 is clamped to 1..3; 7..9 and 0..0 delete nothing; 4..9 deletes
  // rows 4 and 5.
  if (count == 0 || first > last || last < 1 || first > count) return;
  if (first < 1) first = 1;
  if (last > count) last = count;
  std::vector<bool> keep(count, true);
  for (size_t row = first; row <= last; ++row) keep[row - 1] = false;
  KeepRows(list, keep);
}

bool DeleteSignalHorses(SignalHorseList& list, const std::vector<std::string>& names,
                        std::vector<std::string>* missing) {
  const std::vector<std::string>& entries = list.names();
  std::vector<bool> keep(entries.size(), true);
  bool all_found = true;
  for (const std::string& name : names) {
    bool found = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Every matching entry is dropped, so each duplicate of a name goes.
      if (EqualsIgnoreAsciiCase(entries[i], name)) {
        keep[i] = false;
        found = true;
      }
    }
    if (!found) {
      all_found = false;
      if (missing) missing->push_back(name);
    }
  }
  // An empty names list returns true without rebuilding the list.
  if (!all_found || names.empty()) return all_found;
  KeepRows(list, keep);
  return true;
}

}  // namespace torvane
