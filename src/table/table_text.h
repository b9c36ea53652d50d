// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text <-> table conversion of the table editor, free of any widget.
//
// Text is read as a flat sequence of cells: a line feed always ends a cell, a tab ends one
// when the user wants it to, carriage returns are dropped. The cells flow into the grid row
// by row, as many per row as the column count says, so rows of the text are not rows of the
// table. Every function here is linear in the size of its input: tables of a million cells
// are ordinary for scanned lists.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vellix {

// The data cells of the table (the grid's empty header row is not part of it), row after
// row; every row holds exactly `columns` cells.
struct CellGrid {
    int columns = 1;
    QStringList cells;

    int rows() const { return columns > 0 ? static_cast<int>(cells.size()) / columns : 0; }
    const QString& cell(int row, int column) const { return cells.at(row * columns + column); }
    QString& cell(int row, int column) { return cells[row * columns + column]; }
};

// The highest column count the table editor offers.
inline constexpr int kMaxTableColumns = 65000;

// Column count suggested for a text: one more than the tabs of its first line (up to the
// first line feed), whatever separates the cells, at most kMaxTableColumns.
int guessColumnCount(QStringView text);

// The cells of a text in reading order. A tab ends a cell when tabSeparates is set, and
// becomes a blank otherwise; two separators in a row give an empty cell; a separator at the
// very end gives no extra cell.
QStringList splitIntoCells(QStringView text, bool tabSeparates);

// Fills the grid from the text with the given column count (at least 1). The last row is
// padded with empty cells. A text without any cell gives a grid without rows.
void fillGrid(CellGrid& grid, QStringView text, bool tabSeparates, int columns);

// The text of the grid: cells separated by tabs, each row ended by a line feed. Tabs and
// line feeds before the final line feed are trimmed (empty cells at the very end vanish),
// but the first character and the final line feed always stay.
QString gridToText(const CellGrid& grid);

// Deletes the cell at (row, column): the cells after it move one place back in reading
// order and the last cell becomes empty; the row count stays. False when there is no such
// cell.
bool deleteCell(CellGrid& grid, int row, int column);

// Inserts an empty cell at (row, column): the cells from there on move one place forward.
// The grid grows by a row only when the cell pushed out of the old last row is not empty.
// False when there is no such cell.
bool insertCell(CellGrid& grid, int row, int column);

// Moves a whole column, or a whole row, to another place; those between shift by one toward
// the place it left. False when either place is outside the grid.
bool moveColumn(CellGrid& grid, int from, int to);
bool moveRow(CellGrid& grid, int from, int to);

} // namespace vellix
