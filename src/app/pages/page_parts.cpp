/*
 * Builds the small widgets that the pages share and registers each model-driven one with the
 * page's binder so it refreshes with the model. The widgets are a table-font label, a wrapping
 * fixed text, a pair of exclusive snapshot buttons whose checked state follows the model, and a
 * grid view.
 */
#include "app/pages/page_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>

#include "app/qt_text.h"
#include "views/grid_layouts.h"

namespace torvane::app {

QLabel* BoundLabel(PageContext& page, const std::string& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The face name arrives in CP932 and is converted first; the typewriter hint keeps any fallback
  // font monospaced, so columns of figures stay aligned.
  QFont font(FromCp932(TableFontFace()));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(13);
  label->setFont(font);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  page.binder.Label(label, name);
  return label;
}

QLabel* FixedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QWidget* SnapshotButtons(PageContext& page, const QString& first, const QString& second,
                         std::function<int(const RaceModel&)> pressed,
                         std::function<void(int)> press) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  // Both buttons are children of box, so the plain pointer array copied into the binder callback
  // below stays valid for as long as the box exists.
  QPushButton* buttons[2] = {new QPushButton(first, box), new QPushButton(second, box)};
  for (int s = 1; s <= 2; ++s) {
    QPushButton* button = buttons[s - 1];
    button->setCheckable(true);
    group->addButton(button, s);
    layout->addWidget(button);
    // A click only calls press(s); the checked state is set again by the binder callback from
    // pressed(model), so the display follows the model rather than the click.
    QObject::connect(button, &QPushButton::clicked, box, [press, s] { press(s); });
  }
  layout->addStretch(1);
  // On each refresh, pressed(model) returning 1 checks the first button and 2 the second.
  page.binder.Custom([buttons, pressed](const RaceModel& model, const RaceContext&) {
    const int s = pressed(model);
    buttons[0]->setChecked(s == 1);
    buttons[1]->setChecked(s == 2);
  });
  return box;
}

GridView* Grid(PageContext& page, const std::string& grid) {
  return new GridView(grid, page.binder);
}

}  // namespace torvane::app
