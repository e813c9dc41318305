/*
 * Turns a RaceModel into nlohmann JSON for output. Every CP932 text goes through Text, which
 * decodes it to UTF-8 and replaces bytes it cannot decode. Colors become their names, or null when
 * absent. RaceModelJson builds one object with a fixed key for each model member, and each of
 * those is an object keyed by name. SortKeyFromName maps the --sort names back to keys and uses
 * the same spellings SortName writes.
 */
#include "cli/race_json.h"

#include "racing/cp932.h"

namespace torvane::cli {

using nlohmann::json;

json Text(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

namespace {

json Texts(const std::vector<std::string>& texts) {
  json out = json::array();
  for (const auto& t : texts) out.push_back(Text(t));
  return out;
}

// An absent color is written as JSON null rather than left out, so a tint array keeps one entry
// for each tint.
json ColorJson(const std::optional<Color>& c) { return c ? json(c->Name()) : json(nullptr); }

// Uses the same names SortKeyFromName accepts; None gives nullptr, which RaceModelJson writes as
// null.
const char* SortName(SortKey key) {
  switch (key) {
    case SortKey::None: return nullptr;
    case SortKey::Umaban: return "umaban";
    case SortKey::TanOz: return "tan";
    case SortKey::FukuOz: return "fuku";
    case SortKey::TanTokuhyo: return "tantoku";
    case SortKey::UmarenTokuhyo: return "rentoku";
    case SortKey::Umaren20: return "umaren20";
  }
  // Reached only for a value outside the listed enumerators.
  return nullptr;
}

}  // namespace

// Linear search over the six names; any other text, the empty text included, gives SortKey::None.
SortKey SortKeyFromName(std::string_view name) {
  static const std::pair<std::string_view, SortKey> names[] = {
      {"umaban", SortKey::Umaban},         {"tan", SortKey::TanOz},
      {"fuku", SortKey::FukuOz},           {"tantoku", SortKey::TanTokuhyo},
      {"rentoku", SortKey::UmarenTokuhyo}, {"umaren20", SortKey::Umaren20}};
  for (const auto& [n, key] : names)
    if (n == name) return key;
  return SortKey::None;
}

json RaceModelJson(const RaceModel& m) {
  json out;
  // Each section is created as an empty object first, so a model with no entries of a kind still
  // has that key.
  json& labels = out["labels"] = json::object();
  for (const auto& [name, text] : m.labels) labels[name] = Text(text);
  json& label_colors = out["label_colors"] = json::object();
  for (const auto& [name, color] : m.label_colors) label_colors[name] = color.Name();
  json& families = out["families"] = json::object();
  for (const auto& [name, texts] : m.families) families[name] = Texts(texts);
  json& family_colors = out["family_colors"] = json::object();
  for (const auto& [name, tints] : m.family_colors) {
    json a = json::array();
    for (const auto& c : tints) a.push_back(ColorJson(c));
    family_colors[name] = a;
  }
  json& grids = out["grids"] = json::object();
  for (const auto& [name, grid] : m.grids) {
    json rows = json::array();
    for (const auto& row : grid) rows.push_back(Texts(row));
    grids[name] = rows;
  }
  json& lists = out["lists"] = json::object();
  for (const auto& [name, lines] : m.lists) lists[name] = Texts(lines);
  json& charts = out["charts"] = json::object();
  for (const auto& [name, c] : m.charts) {
    json points = json::array();
    // Each point becomes a two-element array [label, value], which keeps the points in their
    // original order.
    for (const auto& [label, value] : c.points) points.push_back(json::array({Text(label), value}));
    charts[name] = {{"title", Text(c.title)},
                    {"legend", c.legend ? Text(*c.legend) : json(nullptr)},
                    {"color", ColorJson(c.color)},
                    {"points", points}};
  }
  const ButtonStates& b = m.buttons;
  json enabled = json::array();
  // Index 0 of srf_enabled is skipped and only positions 1 through 18 are written, so JSON index 0
  // holds entry 1.
  for (int q = 1; q <= 18; ++q) enabled.push_back(b.srf_enabled[static_cast<size_t>(q)]);
  const char* sort = SortName(b.sort);
  out["buttons"] = {{"oz_snapshot", b.oz_snapshot},     {"de_snapshot", b.de_snapshot},
                    {"ninki_snapshot", b.ninki_snapshot}, {"vote_snapshot", b.vote_snapshot},
                    {"srf_horse", b.srf_horse},           {"srf_enabled", enabled},
                    {"sort", sort ? json(sort) : json(nullptr)}};
  out["pages_visible"] = m.pages_visible;
  return out;
}

}  // namespace torvane::cli
