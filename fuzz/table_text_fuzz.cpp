// SPDX-License-Identifier: GPL-3.0-or-later
// Text to table and back.
//
// Input: an option byte, two column count bytes, the text (UTF-8), then after a NUL byte the
// cell operations, two bytes each.
//   option bit 0: a tab ends a cell; bit 1: the column count is the two bytes as a signed
//   16-bit number, modulo 2048 (else the first byte gives -2 .. 13); bit 2: the text is taken as the cells
//   themselves, split at 0x1F, so that cells may hold tabs and line feeds (as typed cells can)
//   and only what the text of any grid must look like is checked.
//   operation: first byte bit 7 insert (else delete), bits 0-6 the row; second byte the
//   column; both run one past either end of the grid. At most 32 of them, fewer on a large
//   grid.
#include "fuzz_check.h"
#include "table/table_text.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace vellix;

namespace {

bool isSeparator(QChar c) { return c == u'\t' || c == u'\n'; }

// The cells of a text, from the rules alone: carriage returns go, a tab is a separator or a
// blank, a separator at the very end opens no cell.
QStringList cellsOf(const QString& text, bool tabSeparates)
{
    QString t = text;
    t.remove(u'\r');
    t.replace(u'\t', tabSeparates ? u'\n' : u' ');
    QStringList cells = t.split(u'\n');
    if (cells.back().isEmpty())
        cells.removeLast();
    return cells;
}

// The text of any grid: the cells joined by tabs and row-ending line feeds, then the tabs and
// line feeds just before the final line feed trimmed, the first character kept.
void checkGridText(const CellGrid& grid, const QString& text)
{
    if (grid.rows() == 0) {
        FUZZ_CHECK(text.isEmpty());
        return;
    }
    QString full;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns; ++c)
            full += grid.cell(r, c) + (c + 1 < grid.columns ? u'\t' : u'\n');
    FUZZ_CHECK(text.size() >= 2 || (text.size() == 1 && full.size() == 1));
    FUZZ_CHECK(text.endsWith(u'\n'));
    const QString kept = text.chopped(1);
    FUZZ_CHECK(full.startsWith(kept));
    const QString trimmed = full.mid(kept.size(), full.size() - 1 - kept.size());
    FUZZ_CHECK(std::all_of(trimmed.begin(), trimmed.end(), isSeparator));
    FUZZ_CHECK(kept.size() <= 1 || !isSeparator(kept.back()));
}

// Back to text and in again: the same cells up to the last one that holds something, and the
// same text once more. Rows of nothing but empty cells at the end may go.
void checkRoundTrip(const CellGrid& grid)
{
    const QString text = gridToText(grid);
    checkGridText(grid, text);
    CellGrid again;
    fillGrid(again, text, true, grid.columns);
    FUZZ_CHECK(again.columns == grid.columns);
    FUZZ_CHECK(again.rows() <= grid.rows());
    FUZZ_CHECK((again.rows() == 0) == (grid.rows() == 0));
    for (qsizetype k = 0; k < grid.cells.size(); ++k)
        FUZZ_CHECK(grid.cells[k] == (k < again.cells.size() ? again.cells[k] : QString()));
    FUZZ_CHECK(gridToText(again) == text);
}

void checkDelete(CellGrid& grid, int row, int column)
{
    const QStringList before = grid.cells;
    const bool valid = row >= 0 && row < grid.rows() && column >= 0 && column < grid.columns;
    FUZZ_CHECK(deleteCell(grid, row, column) == valid);
    if (!valid) {
        FUZZ_CHECK(grid.cells == before);
        return;
    }
    // The cells after it move one place back, the last cell is empty, the rows stay.
    const qsizetype k = qsizetype(row) * grid.columns + column;
    const auto& after = grid.cells;
    FUZZ_CHECK(after.size() == before.size());
    FUZZ_CHECK(std::equal(before.begin(), before.begin() + k, after.begin()));
    FUZZ_CHECK(std::equal(before.begin() + k + 1, before.end(), after.begin() + k));
    FUZZ_CHECK(after.back().isEmpty());
}

void checkInsert(CellGrid& grid, int row, int column)
{
    const QStringList before = grid.cells;
    const bool valid = row >= 0 && row < grid.rows() && column >= 0 && column < grid.columns;
    FUZZ_CHECK(insertCell(grid, row, column) == valid);
    if (!valid) {
        FUZZ_CHECK(grid.cells == before);
        return;
    }
    // An empty cell at k, the cells from there on one place forward; a new row only for a
    // cell that the last row pushed out and that holds something.
    const qsizetype k = qsizetype(row) * grid.columns + column;
    const qsizetype n = before.size();
    const auto& after = grid.cells;
    FUZZ_CHECK(after.size() == (before.back().isEmpty() ? n : n + grid.columns));
    FUZZ_CHECK(std::equal(before.begin(), before.begin() + k, after.begin()));
    FUZZ_CHECK(after.at(k).isEmpty());
    FUZZ_CHECK(std::equal(before.begin() + k, before.end() - 1, after.begin() + k + 1));
    if (!before.back().isEmpty()) {
        FUZZ_CHECK(after.at(n) == before.back());
        FUZZ_CHECK(std::all_of(after.begin() + n + 1, after.end(), [](const QString& c) { return c.isEmpty(); }));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t options = data[0];
    const bool tabSeparates = options & 1;
    // Wide grids take no other path than narrow ones, only longer: up to 2047 columns.
    const int columns = (options & 2) ? static_cast<std::int16_t>(data[1] | (data[2] << 8)) % 2048 : data[1] % 16 - 2;
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const std::size_t restSize = size - 3;
    const std::size_t textSize = std::find(rest, rest + restSize, '\0') - rest;
    const QString text = QString::fromUtf8(rest, static_cast<qsizetype>(textSize));
    const std::uint8_t* ops = data + 3 + std::min(restSize, textSize + 1);

    // The guess: one column more than the tabs of the first line, capped.
    const qsizetype lineEnd = text.indexOf(u'\n');
    const int tabs = static_cast<int>(QStringView(text).left(lineEnd < 0 ? text.size() : lineEnd).count(u'\t'));
    FUZZ_CHECK(guessColumnCount(text) == std::min(1 + tabs, kMaxTableColumns));

    CellGrid grid;
    if (options & 4) {
        // Cells as a user may have typed them, separators and all.
        grid.columns = std::max(1, columns);
        grid.cells = text.split(QChar(0x1F));
        grid.cells.resize((grid.cells.size() + grid.columns - 1) / grid.columns * grid.columns);
        checkGridText(grid, gridToText(grid));
    } else {
        const QStringList cells = cellsOf(text, tabSeparates);
        FUZZ_CHECK(splitIntoCells(text, tabSeparates) == cells);
        fillGrid(grid, text, tabSeparates, columns);
        FUZZ_CHECK(grid.columns == std::max(1, columns));
        FUZZ_CHECK(grid.cells.size() % grid.columns == 0);
        FUZZ_CHECK(grid.cells.size() >= cells.size() && grid.cells.size() < cells.size() + grid.columns);
        FUZZ_CHECK(grid.cells.mid(0, cells.size()) == cells);
        for (qsizetype k = cells.size(); k < grid.cells.size(); ++k)
            FUZZ_CHECK(grid.cells[k].isEmpty());
        checkRoundTrip(grid);
    }

    // Every operation is checked against whole copies of the grid: few of them on a wide grid.
    const std::size_t budget = std::max<std::size_t>(1, 16384 / (static_cast<std::size_t>(grid.cells.size()) + 1));
    const std::size_t opCount = std::min<std::size_t>({static_cast<std::size_t>(data + size - ops) / 2, 32, budget});
    for (std::size_t i = 0; i < opCount; ++i) {
        const std::uint8_t a = ops[2 * i];
        const std::uint8_t b = ops[2 * i + 1];
        const int row = (a & 0x7F) % (grid.rows() + 2) - 1;
        const int column = b % (grid.columns + 2) - 1;
        if (a & 0x80)
            checkInsert(grid, row, column);
        else
            checkDelete(grid, row, column);
    }
    if (!(options & 4))
        checkRoundTrip(grid);
    else
        checkGridText(grid, gridToText(grid));
    return 0;
}
