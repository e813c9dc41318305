/*
 * Stores the window's views by name: each mutable accessor looks the name up in its map and
 * inserts an empty entry when it is absent, so writers never check first, while the const readers
 * never insert and give an empty text or null instead. The family accessors also force the vector
 * to the requested size on every call.
 */
#include "analysis/race_model.h"

#include <cstdio>

namespace torvane {

std::string Color::Name() const {
  switch (kind) {
    case Kind::ButtonFace: return "btnface";
    case Kind::InfoBackground: return "infobk";
    case Kind::Window: return "window";
    case Kind::Rgb: break;
  }
  // Eight bytes hold "#", six hex digits and the terminator; for example rgb 0x00FF80 gives
  // "#00FF80".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return text;
}

template <typename Map>
static auto& Entry(Map& map, std::string_view name) {
  auto it = map.find(name);
  // The maps use std::less<>, so find takes the string_view directly and a std::string is built
  // only when inserting.
  if (it == map.end()) it = map.emplace(std::string(name), typename Map::mapped_type{}).first;
  return it->second;
}

std::string& RaceModel::Label(std::string_view name) { return Entry(labels, name); }

std::vector<std::string>& RaceModel::Family(std::string_view name, size_t size) {
  auto& f = Entry(families, name);
  // Resizing also truncates, so a smaller size drops trailing entries and their texts.
  f.resize(size);
  return f;
}

std::vector<std::optional<Color>>& RaceModel::FamilyColors(std::string_view name, size_t size) {
  auto& f = Entry(family_colors, name);
  f.resize(size);
  return f;
}

Grid& RaceModel::GridNamed(std::string_view name) { return Entry(grids, name); }
std::vector<std::string>& RaceModel::List(std::string_view name) { return Entry(lists, name); }
ChartSeries& RaceModel::Chart(std::string_view name) { return Entry(charts, name); }

std::string_view RaceModel::LabelText(std::string_view name) const {
  auto it = labels.find(name);
  return it == labels.end() ? std::string_view() : std::string_view(it->second);
}

const Grid* RaceModel::FindGrid(std::string_view name) const {
  auto it = grids.find(name);
  return it == grids.end() ? nullptr : &it->second;
}

std::string_view RaceModel::Cell(std::string_view grid, size_t row, size_t col) const {
  const Grid* g = FindGrid(grid);
  // Rows may differ in length, so the column is checked against that row.
  if (!g || row >= g->size() || col >= (*g)[row].size()) return {};
  return (*g)[row][col];
}

void ResizeGrid(Grid& grid, size_t rows, size_t cols) {
  grid.resize(rows);
  for (auto& row : grid) row.resize(cols);
}

}  // namespace torvane
