// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_text.h"

#include <algorithm>

namespace vellix {

namespace {

constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kLineFeed = QLatin1Char('\n');
constexpr QChar kReturn = QLatin1Char('\r');

} // namespace

int guessColumnCount(QStringView text)
{
    // Counted wide: a first line with hundreds of tabs is a wide table, not a wrapped count.
    int count = 1;
    for (const QChar c : text) {
        if (c == kLineFeed)
            break;
        if (c == kTab && ++count >= kMaxTableColumns)
            return kMaxTableColumns;
    }
    return count;
}

QStringList splitIntoCells(QStringView text, bool tabSeparates)
{
    QStringList cells;
    QString cell;
    for (const QChar c : text) {
        if (c == kReturn)
            continue;
        if (c == kLineFeed || (c == kTab && tabSeparates)) {
            cells.append(cell);
            cell.clear();
        } else {
            cell.append(c == kTab ? QLatin1Char(' ') : c);
        }
    }
    if (!cell.isEmpty())
        cells.append(cell);
    return cells;
}

void fillGrid(CellGrid& grid, QStringView text, bool tabSeparates, int columns)
{
    grid.columns = std::max(1, columns);
    grid.cells = splitIntoCells(text, tabSeparates);
    const qsizetype rest = grid.cells.size() % grid.columns;
    if (rest != 0)
        grid.cells.resize(grid.cells.size() + (grid.columns - rest));
}

QString gridToText(const CellGrid& grid)
{
    const int rows = grid.rows();
    qsizetype size = 0;
    for (const QString& cell : grid.cells)
        size += cell.size() + 1;
    QString t;
    t.reserve(size);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            t += grid.cell(row, column);
            t += column + 1 < grid.columns ? kTab : kLineFeed;
        }
    }
    // Trim separators before the final line feed, from the second to last character back to
    // the second one: the first character and the final line feed always stay.
    qsizetype keepUpTo = t.size() - 2; // last index that may be removed
    qsizetype i = keepUpTo;
    while (i >= 1 && (t.at(i) == kTab || t.at(i) == kLineFeed))
        --i;
    if (i < keepUpTo)
        t.remove(i + 1, keepUpTo - i);
    return t;
}

bool deleteCell(CellGrid& grid, int row, int column)
{
    if (row < 0 || row >= grid.rows() || column < 0 || column >= grid.columns)
        return false;
    const qsizetype k = qsizetype(row) * grid.columns + column;
    grid.cells.removeAt(k);
    grid.cells.append(QString());
    return true;
}

bool insertCell(CellGrid& grid, int row, int column)
{
    if (row < 0 || row >= grid.rows() || column < 0 || column >= grid.columns)
        return false;
    const qsizetype k = qsizetype(row) * grid.columns + column;
    const qsizetype oldSize = grid.cells.size();
    grid.cells.insert(k, QString());
    // The cell pushed out of the old last row opens a new row, which stays only when that
    // cell holds something.
    if (grid.cells.at(oldSize).isEmpty())
        grid.cells.resize(oldSize);
    else
        grid.cells.resize(oldSize + grid.columns);
    return true;
}

bool moveColumn(CellGrid& grid, int from, int to)
{
    const int columns = grid.columns;
    if (from < 0 || to < 0 || from >= columns || to >= columns)
        return false;
    for (int row = 0; row < grid.rows(); ++row) {
        const qsizetype base = qsizetype(row) * columns;
        grid.cells.move(base + from, base + to);
    }
    return true;
}

bool moveRow(CellGrid& grid, int from, int to)
{
    const int rows = grid.rows();
    if (from < 0 || to < 0 || from >= rows || to >= rows)
        return false;
    // The row is a block of `columns` cells; turning the span between the two places carries
    // it over the rows in between, whatever its length.
    const auto at = [&grid](int row) { return grid.cells.begin() + qsizetype(row) * grid.columns; };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else if (from > to)
        std::rotate(at(to), at(from), at(from + 1));
    return true;
}

} // namespace vellix
