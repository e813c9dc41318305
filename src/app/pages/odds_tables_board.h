// The label boards of the odds tab: cells laid edge to edge in a grid and ruled with thin lines,
// header cells for the horse and bracket numbers, cells bound to one entry of a model family, and
// the triangle of the 153 quinella pairs that the quinella, wide and comparison pages share.
#pragma once

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <string>
#include <vector>

#include "app/model_binder.h"

namespace torvane::app::odds_tables {

// The board font: the table face at 12 px.
QFont BoardFont();
// Pixel width of a cell holding `chars` half-width characters of the board font.
int CellWidth(int chars);

// One cell of a board. A cell without a background colour of its own (the binder gives one only
// where the model colours the entry) shows its base colour: white for odds, the button face for
// headers. It draws its left and top rule, and its right and bottom rule where no cell follows.
class BoardCell final : public QLabel {
 public:
  BoardCell(QColor base, int chars, Qt::Alignment align, QWidget* parent = nullptr);
  void SetClosingEdges(bool right, bool bottom);
  // Draws the left or top rule dark: the edge between two groups of cells.
  void SetGroupEdge(Qt::Edge edge);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor base_;
  bool right_ = false;
  bool bottom_ = false;
  Qt::Edges group_edges_;
};

// A board: a widget of fixed size whose grid layout holds the cells without gaps.
class Board final : public QWidget {
 public:
  explicit Board(QWidget* parent = nullptr);
  QGridLayout* grid() const { return grid_; }
  // A header cell with a fixed text (button face, centred).
  BoardCell* Header(const QString& text, int row, int column, int chars, int row_span = 1,
                    int column_span = 1);
  // A cell showing entry `index` (0-based) of model family `family`.
  BoardCell* Entry(ModelBinder& binder, const std::string& family, int index, int row, int column,
                   int chars, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter,
                   int row_span = 1, int column_span = 1);
  // A header cell showing entry `index` of model family `family` (horse numbers the model gives).
  BoardCell* EntryHeader(ModelBinder& binder, const std::string& family, int index, int row,
                         int column, int chars, int row_span = 1, int column_span = 1);
  // A header-coloured cell with no text (an unused position inside a table).
  BoardCell* Blank(int row, int column, int chars);
  // Call once every cell is placed: closes the outer rules of the board's shape.
  void CloseEdges();

 private:
  void Place(BoardCell* cell, int row, int column, int row_span, int column_span);
  QGridLayout* grid_;
};

// The quinella triangle: one column per first horse 1–17 headed by its number, one row per second
// horse 2–18 captioned by its number; the cell of pair (i, j) holds entry (pair index − 1) of
// each family, side by side (Qt::Horizontal) or one above the other (Qt::Vertical).
Board* PairTriangle(ModelBinder& binder, const std::vector<std::string>& families,
                    Qt::Orientation orientation, int chars);

// A caption above a board or list.
QLabel* Caption(const QString& text);
// A list box of model list `name` in the board font, wide enough for lines of `chars`.
QListWidget* BoundList(ModelBinder& binder, const std::string& name, int chars);
// `content` at its own size inside a scroll area (top-left), so the page resizes freely.
QWidget* Scrolled(QWidget* content);

}  // namespace torvane::app::odds_tables
