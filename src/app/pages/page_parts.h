// Small building blocks the analysis pages share: a captioned value label bound to the model, a
// pair of snapshot buttons "１回目"/"２回目" showing which is down, a fixed text, a grid view with
// room for its whole table, and nested tab widgets.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <string>

#include "app/grid_view.h"
#include "app/pages/pages.h"

namespace torvane::app {

// A label in the table font, bound to model label `name`.
QLabel* BoundLabel(PageContext& page, const std::string& name, QWidget* parent = nullptr);
// A word-wrapped fixed text of the page.
QLabel* FixedText(const QString& text, QWidget* parent = nullptr);
// "１回目"/"２回目" (or other captions): checkable buttons, the one of `pressed(model)` down;
// a click calls `press(s)` with s = 1 or 2.
QWidget* SnapshotButtons(PageContext& page, const QString& first, const QString& second,
                         std::function<int(const RaceModel&)> pressed,
                         std::function<void(int)> press);
// A grid view of model grid `grid` that scrolls inside the page.
GridView* Grid(PageContext& page, const std::string& grid);

}  // namespace torvane::app
