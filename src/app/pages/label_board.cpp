/*
 * Builds the label boards from one font and one kind of value cell. BoardFont gives every caption
 * and value cell the same face and size. ValueCell sizes a right-aligned, sunken label from that
 * font, and BoardValue and BoardLabelValue bind it through the binder to a family entry or to a
 * named label. ColumnBoard and RowBoard lay these cells out on a grid whose fixed size constraint
 * makes each board exactly as large as its cells. BoardBox and ScrolledPage then wrap boards for
 * the pages; the builders only place and bind, and the values arrive later through ModelBinder.
 */
#include "app/pages/label_board.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"
#include "views/grid_layouts.h"

namespace torvane::app {
namespace {

// One pixel size for captions, values and box titles, so cells built from separate calls line up.
constexpr int kBoardFontPx = 12;
constexpr int kCellPadding = 6;  // pixels around a cell's text
constexpr int kCellSpacing = 1;

QGridLayout* BoardGrid(QWidget* board) {
  auto* grid = new QGridLayout(board);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kCellSpacing);
  // SetFixedSize makes the board exactly as large as its cells' size hints, so it never stretches
  // with the page and its columns never widen.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  return grid;
}

// An unbound value cell wide enough for `chars` characters.
QLabel* ValueCell(int chars) {
  auto* label = new QLabel;
  const QFont font = BoardFont();
  label->setFont(font);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMargin(2);
  const QFontMetrics metrics(font);
  // The width is measured on a run of '0' digits, at least one; for example chars 5 gives the
  // width of "00000" plus 12 pixels of padding.
  label->setMinimumWidth(metrics.horizontalAdvance(QString(std::max(chars, 1), QChar('0'))) +
                         kCellPadding * 2);
  // The height is one line of the font plus 6 pixels, so every cell of a board has the same
  // height.
  label->setMinimumHeight(metrics.height() + kCellPadding);
  return label;
}

}  // namespace

QFont BoardFont() {
  QFont font(FromCp932(TableFontFace()));
  font.setPixelSize(kBoardFontPx);
  return font;
}

QLabel* BoardCaption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(BoardFont());
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  label->setMargin(2);
  // The caption fills its background with the palette's button colour; without autofill a QLabel
  // paints no background of its own.
  label->setBackgroundRole(QPalette::Button);
  label->setAutoFillBackground(true);
  return label;
}

QLabel* BoardValue(ModelBinder& binder, const std::string& family, int index, int chars) {
  QLabel* label = ValueCell(chars);
  binder.FamilyEntry(label, family, index);
  return label;
}

QLabel* BoardLabelValue(ModelBinder& binder, const std::string& name, int chars) {
  QLabel* label = ValueCell(chars);
  binder.Label(label, name);
  return label;
}

QStringList NumberCaptions(int count) {
  QStringList captions;
  for (int i = 1; i <= count; ++i) captions << QString::number(i);
  return captions;
}

QWidget* ColumnBoard(ModelBinder& binder, const QString& row_heading,
                     const QStringList& row_captions, const std::vector<BoardGroup>& groups) {
  auto* board = new QWidget;
  QGridLayout* grid = BoardGrid(board);
  // If any group has a title, the header takes two rows: titles in row 0 and column captions in
  // row 1. Otherwise the column captions sit in row 0, and the row heading spans every header row.
  const bool titled = std::any_of(groups.begin(), groups.end(),
                                  [](const BoardGroup& g) { return !g.title.isEmpty(); });
  const int header_rows = titled ? 2 : 1;
  grid->addWidget(BoardCaption(row_heading), 0, 0, header_rows, 1);
  for (int r = 0; r < row_captions.size(); ++r) {
    QLabel* caption = BoardCaption(row_captions[r]);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, header_rows + r, 0);
  }
  // Column 0 holds the row captions, so value columns start at 1. For example, groups of 2 and 3
  // columns fill columns 1–2 and 3–5, and the first title spans 2 columns.
  int column = 1;
  for (const BoardGroup& group : groups) {
    const int width = static_cast<int>(group.columns.size());
    if (titled) grid->addWidget(BoardCaption(group.title), 0, column, 1, width);
    for (const BoardColumn& c : group.columns) {
      grid->addWidget(BoardCaption(c.caption), header_rows - 1, column);
      // The entry index equals the row position, so the number of row captions decides how many
      // entries of each family are shown.
      for (int r = 0; r < row_captions.size(); ++r)
        grid->addWidget(BoardValue(binder, c.family, r, c.chars), header_rows + r, column);
      ++column;
    }
  }
  return board;
}

QWidget* RowBoard(ModelBinder& binder, const QString& corner, const QStringList& column_captions,
                  int entries, int chars, const std::vector<BoardRow>& rows) {
  auto* board = new QWidget;
  QGridLayout* grid = BoardGrid(board);
  // Without column captions there is no header row, `corner` is not placed, and the value rows
  // start at row 0.
  const int header_rows = column_captions.isEmpty() ? 0 : 1;
  if (header_rows) {
    grid->addWidget(BoardCaption(corner), 0, 0);
    for (int c = 0; c < column_captions.size(); ++c)
      grid->addWidget(BoardCaption(column_captions[c]), 0, 1 + c);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = header_rows + static_cast<int>(r);
    grid->addWidget(BoardCaption(rows[r].caption), row, 0);
    // Each row gets `entries` cells whatever the number of column captions; the two counts are not
    // compared.
    for (int c = 0; c < entries; ++c)
      grid->addWidget(BoardValue(binder, rows[r].family, c, chars), row, 1 + c);
  }
  return board;
}

QWidget* BoardBox(const QString& title, QWidget* content) {
  auto* box = new QGroupBox(title);
  box->setFont(BoardFont());
  auto* layout = new QVBoxLayout(box);
  // Top-left alignment keeps the box from stretching its fixed-size board.
  layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
  return box;
}

QWidget* ScrolledPage(QWidget* content) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
  // The stretch under the content keeps the boards at the top of a tall page, and widgetResizable
  // lets the holder fill the viewport.
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(holder);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

}  // namespace torvane::app
