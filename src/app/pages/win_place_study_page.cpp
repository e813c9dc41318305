// "単複検討表": the win-place study table and the list of recommended horses.
#include <QHBoxLayout>
#include <QListWidget>

#include "app/pages/page_parts.h"
#include "app/qt_text.h"
#include "views/grid_layouts.h"

namespace torvane::app {

QWidget* BuildWinPlaceStudyPage(PageContext& page) {
  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  layout->addWidget(Grid(page, "StringGrid9"), 3);
  auto* list = new QListWidget;
  QFont font(FromCp932(TableFontFace()));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(13);
  list->setFont(font);
  page.binder.List(list, "TFList");
  layout->addWidget(list, 1);
  return widget;
}

}  // namespace torvane::app
