// One grid of the analysis pages (a StringGrid of the model): a table view over the model's cell
// texts, painted cell by cell by the core's paint rules (views/grid_styles.h) through delegates:
// text tables paint each cell's text in its CellStyle, the two owner-drawn horse tables draw
// their CellDrawing. Row 0 of the model grid is the header; column widths, row heights and the
// font come from the grid's layout.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>
#include <string>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane::app {

class ModelBinder;

// The cells of one model grid, header row included (the view hides Qt's own headers).
class GridTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridTableModel(std::string grid, QObject* parent = nullptr);
  void Show(const RaceModel& model, const RaceContext& context);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::string& grid() const { return grid_; }
  const RaceModel* race_model() const { return model_; }
  const RaceContext* context() const { return context_ ? &*context_ : nullptr; }

 private:
  std::string grid_;
  int columns_ = 0;
  const RaceModel* model_ = nullptr;
  std::optional<RaceContext> context_;
};

// A text table's cell: its own text in the CellStyle of the grid's paint rule.
class TextCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

// A cell of the two owner-drawn horse tables: the two lines of text segments of its
// CellDrawing, drawn from the day data.
class HorseCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

class GridView final : public QTableView {
  Q_OBJECT

 public:
  // A view of model grid `grid`, refreshed by `binder`.
  GridView(std::string grid, ModelBinder& binder, QWidget* parent = nullptr);
  const std::string& grid() const { return table_->grid(); }
  // The width and height the whole grid takes without scroll bars.
  QSize sizeHint() const override;

 private:
  GridTableModel* table_;
};

}  // namespace torvane::app
