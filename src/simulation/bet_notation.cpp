/*
 * Reads and writes the notation file. Its first line, when present, is the bet-type word of ticket
 * lines and is matched against three fixed spellings to preselect the window's item. Saving writes
 * one chosen spelling back as the file's only line.
 */
#include "simulation/bet_notation.h"

#include <vector>

#include "racing/cp932.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// The notation file's first line, when it exists and holds one.
std::optional<std::string> FirstLine(const std::filesystem::path& app_dir) {
  std::optional<std::vector<std::string>> lines = ReadLines(app_dir / kNotationFileName);
  // A file that cannot be read and an empty file both give nullopt, so callers treat them alike.
  if (!lines || lines->empty()) return std::nullopt;
  return std::move(lines->front());
}

}  // namespace

const std::array<std::string_view, 3>& NotationItems() {
  static const std::array<std::string_view, 3> items = {CP932("3連複"), CP932("３連複"),
                                                        CP932("三連複")};
  return items;
}

std::string_view DefaultBetTypeWord() { return NotationItems()[0]; }

std::string BetTypeWord(const std::filesystem::path& app_dir) {
  std::optional<std::string> line = FirstLine(app_dir);
  return line ? std::move(*line) : std::string(DefaultBetTypeWord());
}

std::optional<int> InitialNotationItem(const std::filesystem::path& app_dir) {
  std::optional<std::string> line = FirstLine(app_dir);
  if (!line) return std::nullopt;
  const auto& items = NotationItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == *line) return static_cast<int>(i);
  return std::nullopt;
}

bool SaveNotation(const std::filesystem::path& app_dir, std::optional<int> item,
                  std::string* error) {
  const auto& items = NotationItems();
  // An out-of-range index writes nothing and reports success, as nullopt does.
  if (!item || *item < 0 || *item >= static_cast<int>(items.size())) return true;
  return WriteLines(app_dir / kNotationFileName, {std::string(items[static_cast<size_t>(*item)])},
                    error);
}

}  // namespace torvane
