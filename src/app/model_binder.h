// Widgets bound to the race model by the names the model gives its views: a label to a label or
// to one entry of a label family, a grid view to a grid, a list widget to a list, a chart to its
// series. Refresh copies the model's texts and colours into every bound widget; the pages bind
// once when they are built and never read the model themselves. A bound widget without an object
// name is named after what it shows ("Label3D1", "UmarenOzLabel[4]", "TFList"), so tests and
// tools find it.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane::app {

// What a model colour of a label paints: its background (the default) or its text.
enum class Tint { Background, Text };

class ModelBinder {
 public:
  // `label` shows model label `name` (and its colour when the model gives one).
  void Label(QLabel* label, std::string name, Tint tint = Tint::Background);
  // `label` shows entry `index` (0-based) of family `name`, with the family's colour for it.
  void FamilyEntry(QLabel* label, std::string family, int index, Tint tint = Tint::Background);
  // `list` shows the lines of model list `name`.
  void List(QListWidget* list, std::string name);
  // Anything else: called on every refresh.
  void Custom(std::function<void(const RaceModel&, const RaceContext&)> refresh);

  void Refresh(const RaceModel& model, const RaceContext& context) const;

 private:
  std::vector<std::function<void(const RaceModel&, const RaceContext&)>> refreshers_;
};

}  // namespace torvane::app
