// The paint rules of every grid of a race model as JSON, for `torvane-cli race --styles`.
//
// Text tables give one object per cell, header row included: {"bg", "fg", "align", "diagonal",
// "size", "bold", "top"}. The owner-drawn horse tables give their body rows (row 1 first; the
// header is drawn from fixed texts): {"bg", "lines": [[line-1 segment texts], [line-2 ...]],
// "colors", "x", "sizes", "bold", "y", "bottom_line"}, or {"drawn": false} for a skipped cell.
// Colours are "#RRGGBB", the system colours "btnface", "infobk", "window", "table" for the
// table's own background and null for the table's font colour.
#include "cli/race_json.h"
#include "views/grid_layouts.h"
#include "views/grid_styles.h"

namespace torvane::cli {

using nlohmann::json;

namespace {

json BackgroundJson(const std::optional<Color>& c) { return c ? json(c->Name()) : json("table"); }
json ColorJson(const std::optional<Color>& c) { return c ? json(c->Name()) : json(nullptr); }

const char* AlignName(Align a) {
  switch (a) {
    case Align::Left: return "left";
    case Align::Right: return "right";
    case Align::Center: break;
  }
  return "center";
}

json TextCellJson(const CellStyle& st) {
  return {{"bg", BackgroundJson(st.background)},
          {"fg", ColorJson(st.text_color)},
          {"align", AlignName(st.align)},
          {"diagonal", st.diagonal},
          {"size", st.font_px},
          {"bold", st.bold},
          {"top", st.text_top}};
}

json DrawnCellJson(const CellDrawing& d) {
  if (!d.drawn) return {{"drawn", false}};
  json lines = json::array(), colors = json::array(), xs = json::array(), sizes = json::array(),
       bold = json::array();
  for (const auto* line : {&d.line1, &d.line2}) {
    json t = json::array(), c = json::array(), x = json::array(), s = json::array(),
         b = json::array();
    for (const TextSegment& seg : *line) {
      t.push_back(Text(seg.text));
      c.push_back(ColorJson(seg.color));
      x.push_back(seg.x);
      s.push_back(seg.size_pt);
      b.push_back(seg.bold);
    }
    lines.push_back(std::move(t));
    colors.push_back(std::move(c));
    xs.push_back(std::move(x));
    sizes.push_back(std::move(s));
    bold.push_back(std::move(b));
  }
  return {{"bg", BackgroundJson(d.background)},
          {"lines", std::move(lines)},
          {"colors", std::move(colors)},
          {"x", std::move(xs)},
          {"sizes", std::move(sizes)},
          {"bold", std::move(bold)},
          {"y", d.y},
          {"bottom_line", d.bottom_line}};
}

}  // namespace

json StylesJson(const RaceModel& model, const RaceContext& ctx) {
  json out = json::object();
  for (std::string_view name : GridNames()) {
    const Grid* grid = model.FindGrid(name);
    if (grid == nullptr) continue;
    const bool drawn = IsOwnerDrawn(name);
    json rows = json::array();
    for (size_t r = drawn ? 1 : 0; r < grid->size(); ++r) {
      json cells = json::array();
      const auto& row = (*grid)[r];
      for (size_t c = 0; c < row.size(); ++c) {
        const int ri = static_cast<int>(r), ci = static_cast<int>(c);
        cells.push_back(drawn ? DrawnCellJson(HorseCellDrawing(name, ri, ci, model, ctx))
                              : TextCellJson(TextCellStyle(name, ri, ci, row[c], model, ctx)));
      }
      rows.push_back(std::move(cells));
    }
    out[std::string(name)] = std::move(rows);
  }
  return out;
}

}  // namespace torvane::cli
