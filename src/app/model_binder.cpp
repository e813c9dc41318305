/*
 * Each bind call names its widget when it has no name yet and appends one closure to
 * `refreshers_`; `Refresh` then runs every closure in the order the bindings were made, handing
 * each the same model and context. Nothing is cached between refreshes: each closure rewrites its
 * widget's text and colour from the model every time. The closures hold raw widget pointers, so
 * every bound widget has to outlive the refreshes that reach it.
 */
#include "app/model_binder.h"

#include <QApplication>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// A text tint with no model colour goes back to the application's default text colour. A
// background tint with no colour only turns auto-fill off, leaving the old Window colour in the
// palette but unpainted.
void SetTint(QLabel* label, const std::optional<Color>& color, Tint tint) {
  QPalette palette = label->palette();
  if (tint == Tint::Text) {
    palette.setColor(QPalette::WindowText,
                     color ? ToQColor(*color) : QApplication::palette().color(QPalette::WindowText));
  } else if (color) {
    palette.setColor(QPalette::Window, ToQColor(*color));
    label->setAutoFillBackground(true);
  } else {
    label->setAutoFillBackground(false);
  }
  label->setPalette(palette);
}

}  // namespace

void ModelBinder::Label(QLabel* label, std::string name, Tint tint) {
  // A name the widget already has is kept; only an unnamed label gets the model name.
  if (label->objectName().isEmpty()) label->setObjectName(QString::fromStdString(name));
  refreshers_.push_back([label, name, tint](const RaceModel& model, const RaceContext&) {
    label->setText(FromCp932(model.LabelText(name)));
    // A label the model gives no colour gets an empty optional, so its tint is cleared rather than
    // kept from the last race.
    const auto color = model.label_colors.find(name);
    SetTint(label,
            color == model.label_colors.end() ? std::optional<Color>()
                                              : std::optional<Color>(color->second),
            tint);
  });
}

void ModelBinder::FamilyEntry(QLabel* label, std::string family, int index, Tint tint) {
  if (label->objectName().isEmpty())
    label->setObjectName(QString::fromStdString(family + "[" + std::to_string(index) + "]"));
  refreshers_.push_back([label, family, index, tint](const RaceModel& model, const RaceContext&) {
    const auto texts = model.families.find(family);
    // A missing family, or an index at or past its end, shows empty text. For example, a family of
    // 3 texts with index 4 gives an empty label.
    const bool has = texts != model.families.end() && index < static_cast<int>(texts->second.size());
    label->setText(has ? FromCp932(texts->second[static_cast<size_t>(index)]) : QString());
    std::optional<Color> color;
    // Colours are looked up on their own, so a family's colour list may be shorter than its texts.
    if (const auto colors = model.family_colors.find(family);
        colors != model.family_colors.end() && index < static_cast<int>(colors->second.size()))
      color = colors->second[static_cast<size_t>(index)];
    SetTint(label, color, tint);
  });
}

void ModelBinder::List(QListWidget* list, std::string name) {
  if (list->objectName().isEmpty()) list->setObjectName(QString::fromStdString(name));
  refreshers_.push_back([list, name](const RaceModel& model, const RaceContext&) {
    // Clearing first means a list the model lacks ends up empty.
    list->clear();
    if (const auto lines = model.lists.find(name); lines != model.lists.end())
      for (const std::string& line : lines->second) list->addItem(FromCp932(line));
  });
}

void ModelBinder::Custom(std::function<void(const RaceModel&, const RaceContext&)> refresh) {
  refreshers_.push_back(std::move(refresh));
}

void ModelBinder::Refresh(const RaceModel& model, const RaceContext& context) const {
  for (const auto& refresh : refreshers_) refresh(model, context);
}

}  // namespace torvane::app
