// Label boards: fixed grids of captions and value labels bound to entries of the model's label
// families, as the vote-share, results and popularity-change pages show them. A board only lays
// out captions and binds labels; every value text and colour comes from the model.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "app/model_binder.h"

namespace torvane::app {

// The table face ("ＭＳ ゴシック") at the boards' pixel size.
QFont BoardFont();

// A heading cell (raised, button face).
QLabel* BoardCaption(const QString& text);

// A value cell showing entry `index` (0-based) of `family`, wide enough for `chars` characters
// of the board font; the text is right-aligned, the background is the family's colour if any.
QLabel* BoardValue(ModelBinder& binder, const std::string& family, int index, int chars);

// "1" … "count": the captions of numbered rows or columns.
QStringList NumberCaptions(int count);

// A value cell like BoardValue showing the model label `name`.
QLabel* BoardLabelValue(ModelBinder& binder, const std::string& name, int chars);

// One column of a column board: its caption and the family whose entries fill it, top to bottom.
struct BoardColumn {
  QString caption;
  std::string family;
  int chars = 5;
};

// Columns under one heading (no heading row when every group's title is empty).
struct BoardGroup {
  QString title;
  std::vector<BoardColumn> columns;
};

// Row r shows entry r of every column's family; the first column holds the row captions under
// `row_heading`.
QWidget* ColumnBoard(ModelBinder& binder, const QString& row_heading,
                     const QStringList& row_captions, const std::vector<BoardGroup>& groups);

// One row of a row board: its caption and the family whose entries fill it, left to right.
struct BoardRow {
  QString caption;
  std::string family;
};

// Column c shows entry c of every row's family; the first row holds `column_captions` (left out
// when empty) with `corner` above the row captions.
QWidget* RowBoard(ModelBinder& binder, const QString& corner, const QStringList& column_captions,
                  int entries, int chars, const std::vector<BoardRow>& rows);

// A titled box around `content`.
QWidget* BoardBox(const QString& title, QWidget* content);

// `content` (boards laid out from the top left) in a scroll area that fills the page.
QWidget* ScrolledPage(QWidget* content);

}  // namespace torvane::app
