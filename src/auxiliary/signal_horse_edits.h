// Registering and deleting signal horses as the "Myシグナル馬" window does, with the list file
// rewritten after every change.
//
// Deleting works on the rows of the registered-name table, which shows the list in its order:
// when a deletion would remove every row, the table keeps one emptied row, so the list (and the
// file) then holds one empty entry.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/signal_horse_list.h"

namespace torvane {

enum class SignalHorseSave {
  Saved,       // the list file was rewritten
  NotSaved,    // nothing to save (registering with the list still empty)
  SaveFailed,  // the file could not be written; the list in memory holds the change
};

// "登録(&R)": adds the ticked names (CP932, as they stand in the table); when the list is then
// still empty nothing is saved, otherwise the whole list is saved (also when nothing was added).
SignalHorseSave RegisterSignalHorses(SignalHorseList& list, const std::vector<std::string>& names,
                                     const std::filesystem::path& file,
                                     std::string* error = nullptr);

// "削除(&D)" on the table rows first..last (1-based data rows; clamped to the rows the list has,
// a range outside them deletes nothing). The remaining rows become the list.
void DeleteSignalHorseRows(SignalHorseList& list, size_t first, size_t last);

// Deletes the rows of the given names (compared as the list compares them). Returns false and
// leaves the list unchanged when a name is not in the list (missing receives those names).
bool DeleteSignalHorses(SignalHorseList& list, const std::vector<std::string>& names,
                        std::vector<std::string>* missing = nullptr);

}  // namespace torvane
