/*
 * Shows one named grid of a RaceModel as a Qt table and paints it with the core's per-cell rules.
 * GridView owns a GridTableModel and picks one of two delegates. It registers a callback with the
 * ModelBinder that calls Show and then sets the header row height. The delegates read the model
 * pointer and context back from the GridTableModel to compute each cell's drawing or style. Until
 * the first Show there are no rows, and the delegates paint nothing.
 */
#include "app/grid_view.h"

#include <QHeaderView>
#include <QPainter>

#include "app/model_binder.h"
#include "app/qt_text.h"
#include "views/grid_layouts.h"
#include "views/grid_styles.h"

namespace torvane::app {
namespace {

// The face name comes from the core in CP932 and is converted. The TypeWriter hint lets Qt fall
// back to a monospace face when that face is absent. A px of zero or less keeps the font's default
// size.
QFont TableFont(int px, bool bold) {
  QFont font(FromCp932(TableFontFace()));
  font.setStyleHint(QFont::TypeWriter);
  if (px > 0) font.setPixelSize(px);
  font.setBold(bold);
  return font;
}

// Center is handled after the switch and gives horizontal centring.
Qt::Alignment ToAlignment(Align align) {
  switch (align) {
    case Align::Left:
      return Qt::AlignLeft;
    case Align::Right:
      return Qt::AlignRight;
    case Align::Center:
      break;
  }
  return Qt::AlignHCenter;
}

}  // namespace

// columns_ is fixed here from the layout, so columnCount never depends on the model. It reads
// grid_ after the move only because grid_ is declared before columns_, so the members must keep
// that order.
GridTableModel::GridTableModel(std::string grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)), columns_(LayoutOf(grid_).columns) {}

// The reset bracket makes attached views drop cached rows. The context is copied, but only the
// model's address is kept, so the RaceModel must stay alive until the next Show.
void GridTableModel::Show(const RaceModel& model, const RaceContext& context) {
  beginResetModel();
  model_ = &model;
  context_.emplace(context);
  endResetModel();
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  // Flat table: no children. There are zero rows before Show, and also when the model has no grid
  // of this name.
  if (parent.isValid() || !model_) return 0;
  const Grid* grid = model_->FindGrid(grid_);
  return grid ? static_cast<int>(grid->size()) : 0;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!model_ || !index.isValid()) return {};
  // The tooltip repeats the display text, so a cell clipped by its column width can still be read.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return FromCp932(model_->Cell(grid_, static_cast<size_t>(index.row()),
                                  static_cast<size_t>(index.column())));
  return {};
}

void HorseCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The static_cast holds only because GridView installs this delegate on views whose model is a
  // GridTableModel.
  const auto* table = static_cast<const GridTableModel*>(index.model());
  if (!table->race_model() || !table->context()) return;
  const GridLayout layout = LayoutOf(table->grid());
  const CellDrawing drawing = HorseCellDrawing(table->grid(), index.row(), index.column(),
                                               *table->race_model(), *table->context());
  if (!drawing.drawn) return;
  const QRect cell = option.rect;
  painter->save();
  if (drawing.background) painter->fillRect(cell, ToQColor(*drawing.background));
  // Text starts one pixel below the cell top plus the drawing's own offset. Each line then
  // advances by the height of its last segment's font.
  int y = cell.top() + 1 + drawing.y;
  int line_height = 0;
  for (const auto* line : {&drawing.line1, &drawing.line2}) {
    for (const TextSegment& segment : *line) {
      // The font is rebuilt per segment: a positive size_pt replaces the layout pixel size, and
      // bold applies when either the segment or the layout asks for it.
      QFont font = TableFont(layout.font_px, layout.font_bold);
      if (segment.size_pt > 0) font.setPointSize(segment.size_pt);
      font.setBold(segment.bold || layout.font_bold);
      painter->setFont(font);
      const QFontMetrics metrics(font);
      line_height = metrics.height();
      // Pen priority: the segment colour, then the layout's font colour, then the palette text
      // colour.
      painter->setPen(segment.color ? ToQColor(*segment.color)
                                    : (layout.font_color ? ToQColor(*layout.font_color)
                                                         : option.palette.color(QPalette::Text)));
      // Segment x is measured from a 2 px left padding, and the baseline sits at the line top plus
      // the font ascent.
      painter->drawText(cell.left() + 2 + segment.x, y + metrics.ascent(),
                        FromCp932(segment.text));
    }
    y += line_height;
  }
  if (drawing.bottom_line) {
    painter->setPen(Qt::black);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  }
  painter->restore();
}

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto* table = static_cast<const GridTableModel*>(index.model());
  if (!table->race_model() || !table->context()) return;
  const RaceModel& model = *table->race_model();
  const GridLayout layout = LayoutOf(table->grid());
  const std::string text(model.Cell(table->grid(), static_cast<size_t>(index.row()),
                                    static_cast<size_t>(index.column())));
  const CellStyle style = TextCellStyle(table->grid(), index.row(), index.column(), text, model,
                                        *table->context());
  const QRect cell = option.rect;
  painter->save();
  if (style.background) painter->fillRect(cell, ToQColor(*style.background));
  // A positive style pixel size wins over the layout's size. Bold here comes from the style alone,
  // not from the layout.
  painter->setFont(TableFont(style.font_px > 0 ? style.font_px : layout.font_px, style.bold));
  painter->setPen(style.text_color ? ToQColor(*style.text_color)
                                   : option.palette.color(QPalette::Text));
  // Insets 2 px at each side and text_top from the top, with the bottom left unchanged.
  const QRect text_rect = cell.adjusted(2, style.text_top, -2, 0);
  painter->drawText(text_rect, ToAlignment(style.align) | Qt::AlignTop, FromCp932(text));
  if (style.diagonal) {
    painter->setPen(Qt::black);
    painter->drawLine(cell.topLeft(), cell.bottomRight());
  }
  painter->restore();
}

GridView::GridView(std::string grid, ModelBinder& binder, QWidget* parent)
    : QTableView(parent), table_(new GridTableModel(std::move(grid), this)) {
  setModel(table_);
  setObjectName(QString::fromStdString(table_->grid()));
  if (IsOwnerDrawn(table_->grid()))
    setItemDelegate(new HorseCellDelegate(this));
  else
    setItemDelegate(new TextCellDelegate(this));
  // Qt's headers are hidden because row 0 of the model grid is itself the header.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  const GridLayout layout = LayoutOf(table_->grid());
  QPalette p = palette();
  // The Base colour fills any area of the view that no delegate paints.
  p.setColor(QPalette::Base, ToQColor(layout.background));
  setPalette(p);
  for (int c = 0; c < static_cast<int>(layout.column_widths.size()); ++c)
    setColumnWidth(c, layout.column_widths[static_cast<size_t>(c)]);
  // Lowering the minimum section size to 1 lets a layout's body rows be shorter than Qt's default
  // minimum.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(layout.body_row_height);
  if (layout.user_resizes_columns) horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  binder.Custom([this, layout](const RaceModel& model, const RaceContext& context) {
    table_->Show(model, context);
    // Row 0 is resized after every Show, because the model reset gives each row the default
    // section height again.
    if (table_->rowCount() > 0) setRowHeight(0, layout.header_row_height);
  });
}

QSize GridView::sizeHint() const {
  // Sums every column width and row height plus the frame on both sides; e.g. three 40 px columns
  // with a 1 px frame give a width of 122.
  int width = frameWidth() * 2;
  for (int c = 0; c < table_->columnCount(); ++c) width += columnWidth(c);
  int height = frameWidth() * 2;
  for (int r = 0; r < table_->rowCount(); ++r) height += rowHeight(r);
  return {width, height};
}

}  // namespace torvane::app
