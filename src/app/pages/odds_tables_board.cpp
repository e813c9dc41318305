/*
 * Builds the ruled label boards shared by the odds sub-pages. Board creates BoardCells through
 * Header, Entry, EntryHeader and Blank and lays them into a gap-free grid; Entry and EntryHeader
 * also hand each cell to the binder, which fills it from one entry of a model family. Once every
 * cell is placed, CloseEdges must run so cells on the board's outer border draw their right and
 * bottom rules. PairTriangle, Caption, BoundList and Scrolled assemble these pieces into page
 * content.
 */
#include "app/pages/odds_tables_board.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>

#include "app/qt_text.h"
#include "racing/combinations.h"
#include "views/grid_layouts.h"

namespace torvane::app::odds_tables {
namespace {

constexpr int kFontPx = 12;
const QColor kRule(128, 128, 128);
const QColor kGroupRule(32, 32, 32);

// The palette is read at each call, so a cell takes the colours current when it is built.
QColor OddsBase() { return QApplication::palette().color(QPalette::Base); }
QColor HeaderBase() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

QFont BoardFont() {
  QFont font(FromCp932(TableFontFace()));
  font.setPixelSize(kFontPx);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

int CellWidth(int chars) {
  const QFontMetrics metrics(BoardFont());
  // The width of `chars` zeros plus 8 px, which also holds the 3 px and 4 px side margins every
  // cell sets.
  return metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 8;
}

BoardCell::BoardCell(QColor base, int chars, Qt::Alignment align, QWidget* parent)
    : QLabel(parent), base_(std::move(base)) {
  setFont(BoardFont());
  setAlignment(align);
  setContentsMargins(3, 1, 4, 1);
  // The fixed size keeps cells from stretching in the grid; Place lifts it along an axis the cell
  // spans.
  setFixedSize(CellWidth(chars), QFontMetrics(BoardFont()).height() + 5);
}

void BoardCell::SetClosingEdges(bool right, bool bottom) {
  right_ = right;
  bottom_ = bottom;
}

void BoardCell::SetGroupEdge(Qt::Edge edge) { group_edges_ |= edge; }

// Steps run in order: fill the base colour, let the label draw its text, then draw the rules on
// top so the text never covers them.
void BoardCell::paintEvent(QPaintEvent* event) {
  // With a colour of its own the widget has filled its background already.
  if (!autoFillBackground()) {
    QPainter painter(this);
    painter.fillRect(rect(), base_);
  }
  QLabel::paintEvent(event);
  // Every cell draws its own top and left rule, so neighbours share a single line; right and
  // bottom rules come only from SetClosingEdges.
  QPainter painter(this);
  painter.setPen(kRule);
  const int w = width() - 1;
  const int h = height() - 1;
  if (right_) painter.drawLine(w, 0, w, h);
  if (bottom_) painter.drawLine(0, h, w, h);
  painter.setPen(group_edges_.testFlag(Qt::TopEdge) ? kGroupRule : kRule);
  painter.drawLine(0, 0, w, 0);
  painter.setPen(group_edges_.testFlag(Qt::LeftEdge) ? kGroupRule : kRule);
  painter.drawLine(0, 0, 0, h);
}

Board::Board(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setSpacing(0);
  grid_->setContentsMargins(0, 0, 0, 0);
  // The board's size follows its cells, which Scrolled relies on to show it at its own size.
  grid_->setSizeConstraint(QLayout::SetFixedSize);
}

BoardCell* Board::Header(const QString& text, int row, int column, int chars, int row_span,
                         int column_span) {
  auto* cell = new BoardCell(HeaderBase(), chars, Qt::AlignCenter, this);
  cell->setText(text);
  Place(cell, row, column, row_span, column_span);
  return cell;
}

BoardCell* Board::Entry(ModelBinder& binder, const std::string& family, int index, int row,
                        int column, int chars, Qt::Alignment align, int row_span,
                        int column_span) {
  auto* cell = new BoardCell(OddsBase(), chars, align, this);
  binder.FamilyEntry(cell, family, index);
  Place(cell, row, column, row_span, column_span);
  return cell;
}

BoardCell* Board::EntryHeader(ModelBinder& binder, const std::string& family, int index, int row,
                              int column, int chars, int row_span, int column_span) {
  auto* cell = new BoardCell(HeaderBase(), chars, Qt::AlignCenter, this);
  binder.FamilyEntry(cell, family, index);
  Place(cell, row, column, row_span, column_span);
  return cell;
}

void Board::Place(BoardCell* cell, int row, int column, int row_span, int column_span) {
  // A cell spanning several rows or columns takes the size the spanned cells give them.
  if (column_span > 1) {
    cell->setMinimumWidth(0);
    cell->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  if (row_span > 1) {
    cell->setMinimumHeight(0);
    cell->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  grid_->addWidget(cell, row, column, row_span, column_span);
}

// Blank bypasses Place and never spans.
BoardCell* Board::Blank(int row, int column, int chars) {
  auto* cell = new BoardCell(HeaderBase(), chars, Qt::AlignCenter, this);
  grid_->addWidget(cell, row, column);
  return cell;
}

void Board::CloseEdges() {
  for (int i = 0; i < grid_->count(); ++i) {
    auto* cell = dynamic_cast<BoardCell*>(grid_->itemAt(i)->widget());
    if (cell == nullptr) continue;
    int row = 0, column = 0, row_span = 0, column_span = 0;
    grid_->getItemPosition(i, &row, &column, &row_span, &column_span);
    // A border is closed when nothing occupies the grid position just past the span, checked on
    // the cell's first row or column only; for example, a cell at column 3 spanning 2 tests column
    // 5.
    cell->SetClosingEdges(grid_->itemAtPosition(row, column + column_span) == nullptr,
                          grid_->itemAtPosition(row + row_span, column) == nullptr);
  }
}

Board* PairTriangle(ModelBinder& binder, const std::vector<std::string>& families,
                    Qt::Orientation orientation, int chars) {
  auto* board = new Board;
  const int k = static_cast<int>(families.size());
  const bool across = orientation == Qt::Horizontal;
  // With k values per pair laid across, first horse i takes k adjacent columns from 1 + (i − 1)·k.
  // For wide (k = 2), pair (3, 5) sits in row 4, columns 5 and 6. Laid vertically, second horse j
  // takes k rows instead.
  const int column_step = across ? k : 1;
  const int row_step = across ? 1 : k;
  const int caption_chars = 2;
  // Column headers: the first horse.
  for (int i = 1; i < kMaxHorses; ++i)
    board->Header(QString::number(i), 0, 1 + (i - 1) * column_step, chars, 1, column_step);
  // Row captions: the second horse; then the pairs (i, j), i < j.
  for (int j = 2; j <= kMaxHorses; ++j) {
    const int row = 1 + (j - 2) * row_step;
    board->Header(QString::number(j), row, 0, caption_chars, row_step, 1);
    for (int i = 1; i < j; ++i) {
      // UmarenIndexOf counts from 1, while model entries count from 0.
      const int index = UmarenIndexOf(i, j) - 1;
      const int column = 1 + (i - 1) * column_step;
      for (int f = 0; f < k; ++f) {
        BoardCell* cell = board->Entry(binder, families[static_cast<size_t>(f)], index,
                                       across ? row : row + f, across ? column + f : column, chars);
        // With several values per pair, a dark rule sets each pair apart.
        if (k > 1 && f == 0) cell->SetGroupEdge(across ? Qt::LeftEdge : Qt::TopEdge);
      }
    }
  }
  board->CloseEdges();
  return board;
}

QLabel* Caption(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = BoardFont();
  font.setBold(true);
  label->setFont(font);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return label;
}

QListWidget* BoundList(ModelBinder& binder, const std::string& name, int chars) {
  auto* list = new QListWidget;
  list->setFont(BoardFont());
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFixedWidth(CellWidth(chars) + 28);
  binder.List(list, name);
  return list;
}

QWidget* Scrolled(QWidget* content) {
  auto* area = new QScrollArea;
  area->setWidget(content);
  // With resizing off, the content keeps its fixed size, and scrollbars appear when the page is
  // smaller.
  area->setWidgetResizable(false);
  area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

}  // namespace torvane::app::odds_tables
