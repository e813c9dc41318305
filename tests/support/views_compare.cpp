/*
 * Walks each section of the expected views JSON (grids, labels, families, lists, charts and, when
 * asked, styles) and looks up the same key in the actual JSON. Each failing check adds one
 * descriptive line. Keys listed in carried_over are skipped, and so are grid, family, list and
 * style keys containing '@', which belong to other snapshots. Keys present only in the actual JSON
 * are never examined. SecondSnapshotExpectations turns the "@s2" keys into an expectation object
 * of the same shape, so that CompareViews can check a second snapshot too.
 */
#include "support/views_compare.h"

#include <cmath>
#include <set>

namespace torvane::test {

using nlohmann::json;

namespace {

// Numbers match within 1e-9 absolute or 1e-9 relative to w, whichever is larger. For example,
// w=1000 and h=1000.0000005 differ by 5e-7, which is within max(1e-9, 1e-6), so they match. Arrays
// must have equal length and matching elements. Objects match when every key of w is in h with a
// matching value, so extra keys in h are allowed. Anything else uses exact equality.
bool SameValue(const json& w, const json& h) {
  if (w.is_number() && h.is_number() && !w.is_boolean())
    return std::fabs(w.get<double>() - h.get<double>()) <=
           std::max(1e-9, 1e-9 * std::fabs(w.get<double>()));
  if (w.is_array() && h.is_array()) {
    if (w.size() != h.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (!SameValue(w[i], h[i])) return false;
    return true;
  }
  if (w.is_object() && h.is_object()) {
    for (auto it = w.begin(); it != w.end(); ++it)
      if (!h.contains(it.key()) || !SameValue(it.value(), h[it.key()])) return false;
    return true;
  }
  return w == h;
}

bool Suffixed(const std::string& key) { return key.find('@') != std::string::npos; }

// A missing section or key yields null, so the mismatch message shows "null".
json Get(const json& j, const char* kind, const std::string& key) {
  if (!j.contains(kind) || !j[kind].contains(key)) return nullptr;
  return j[kind][key];
}

// Keeps only the rows that have at least one string cell with a non-space character; a non-array
// gives no rows. For example, [["1"," "],[" ",""]] keeps just the first row. Comparing rows this
// way ignores how many blank rows a grid has.
std::vector<json> NonBlankRows(const json& rows) {
  std::vector<json> out;
  if (!rows.is_array()) return out;
  for (const auto& row : rows) {
    bool any = false;
    for (const auto& c : row)
      if (c.is_string() && c.get<std::string>().find_first_not_of(' ') != std::string::npos) any = true;
    if (any) out.push_back(row);
  }
  return out;
}

}  // namespace

// Only the five listed kinds are scanned, so labels and charts carry no second-snapshot
// expectations. For example, grids "odds@s2" becomes out["grids"]["odds"]. A key that is exactly
// "@s2" is not taken, because it needs more than three characters.
json SecondSnapshotExpectations(const json& want) {
  json out = json::object();
  for (const char* kind : {"grids", "families", "lists", "styles", "grids_alt"}) {
    if (!want.contains(kind)) continue;
    for (auto it = want[kind].begin(); it != want[kind].end(); ++it) {
      const std::string& k = it.key();
      if (k.size() > 3 && k.compare(k.size() - 3, 3, "@s2") == 0)
        out[kind][k.substr(0, k.size() - 3)] = it.value();
    }
  }
  out["carried_over"] = want.value("carried_over", json::array());
  return out;
}

std::vector<std::string> CompareViews(const json& want, const json& got, bool styles, int* compared) {
  std::vector<std::string> out;
  int count = 0;
  std::set<std::string> carried;
  // Each entry must be a string, or get throws. A listed name skips that key in every section,
  // while "<grid>.rowcount" only loosens that grid's comparison to non-blank rows.
  for (const auto& c : want.value("carried_over", json::array())) carried.insert(c.get<std::string>());
  // Every check is counted, whether it passes or fails.
  auto check = [&](bool ok, const std::string& what) {
    ++count;
    if (!ok) out.push_back(what);
  };

  if (want.contains("grids")) {
    for (auto it = want["grids"].begin(); it != want["grids"].end(); ++it) {
      const std::string& g = it.key();
      if (carried.count(g) || Suffixed(g)) continue;
      json w = it.value(), h = Get(got, "grids", g);
      bool ok;
      if (carried.count(g + ".rowcount")) {
        ok = NonBlankRows(w) == NonBlankRows(h);
      } else {
        ok = h == w;
        // grids_alt[g] is a list of acceptable grids, and matching any one of them passes.
        if (!ok && want.contains("grids_alt") && want["grids_alt"].contains(g))
          for (const auto& alt : want["grids_alt"][g]) ok = ok || h == alt;
      }
      check(ok, "grid " + g);
    }
  }
  if (want.contains("labels")) {
    for (auto it = want["labels"].begin(); it != want["labels"].end(); ++it) {
      if (carried.count(it.key())) continue;
      json h = Get(got, "labels", it.key());
      // labels_alt holds a single acceptable value per key, compared as a whole rather than as a
      // list.
      bool ok = h == it.value() ||
                (want.contains("labels_alt") && want["labels_alt"].contains(it.key()) &&
                 h == want["labels_alt"][it.key()]);
      check(ok, "label " + it.key() + ": want " + it.value().dump() + " got " + h.dump());
    }
  }
  for (const char* kind : {"families", "lists"}) {
    if (!want.contains(kind)) continue;
    for (auto it = want[kind].begin(); it != want[kind].end(); ++it) {
      if (carried.count(it.key()) || Suffixed(it.key())) continue;
      json h = Get(got, kind, it.key());
      // The dump is cut to 160 characters to keep each fault line short.
      check(h == it.value(), std::string(kind) + " " + it.key() + ": got " + h.dump().substr(0, 160));
    }
  }
  if (want.contains("charts")) {
    for (auto it = want["charts"].begin(); it != want["charts"].end(); ++it) {
      if (carried.count(it.key())) continue;
      json h = Get(got, "charts", it.key());
      // A missing chart becomes an empty object, so every expected non-null field fails. Only
      // title, legend, color and points are compared, and expected nulls are not checked.
      if (h.is_null()) h = json::object();
      bool ok = true;
      for (const char* k : {"title", "legend", "color", "points"})
        if (it.value().contains(k) && !it.value()[k].is_null())
          ok = ok && h.contains(k) && SameValue(it.value()[k], h[k]);
      check(ok, "chart " + it.key() + ": got " + h.dump().substr(0, 160));
    }
  }
  if (styles && want.contains("styles")) {
    for (auto it = want["styles"].begin(); it != want["styles"].end(); ++it) {
      const std::string& g = it.key();
      if (carried.count(g) || Suffixed(g)) continue;
      json hg = Get(got, "styles", g);
      // Where the behaviour is left open, the closest acceptable alternative is the expectation.
      std::vector<json> options = {it.value()};
      if (want.contains("styles_alt") && want["styles_alt"].contains(g))
        for (const auto& alt : want["styles_alt"][g]) options.push_back(alt);
      std::vector<std::string> best;
      int best_count = 0;
      for (size_t o = 0; o < options.size(); ++o) {
        std::vector<std::string> misses;
        int n = 0;
        const json& rows = options[o];
        for (size_t r = 0; r < rows.size(); ++r)
          for (size_t c = 0; c < rows[r].size(); ++c) {
            // A cell missing from the actual styles counts as an empty object, so each of its
            // expected properties misses with "none".
            json hc = hg.is_array() && r < hg.size() && c < hg[r].size() ? hg[r][c] : json::object();
            for (auto k = rows[r][c].begin(); k != rows[r][c].end(); ++k) {
              const json& v = k.value();
              // Such colours are neither compared nor counted. An empty bg or fg string is still
              // compared.
              if ((k.key() == "bg" || k.key() == "fg") && v.is_string() &&
                  !v.get<std::string>().empty() && v.get<std::string>()[0] != '#')
                continue;  // a system colour named, not fixed
              ++n;
              if (!(hc.contains(k.key()) && SameValue(v, hc[k.key()])))
                misses.push_back("style " + g + "[" + std::to_string(r) + "][" + std::to_string(c) +
                                 "]." + k.key() + ": want " + v.dump() + " got " +
                                 (hc.contains(k.key()) ? hc[k.key()].dump() : "none"));
            }
          }
        if (o == 0 || misses.size() < best.size()) {
          best = std::move(misses);
          best_count = n;
        }
      }
      count += best_count;
      out.insert(out.end(), best.begin(), best.end());
    }
  }
  // Adds to *compared rather than setting it, so a caller can total several calls.
  if (compared) *compared += count;
  return out;
}

}  // namespace torvane::test
