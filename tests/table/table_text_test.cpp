// SPDX-License-Identifier: GPL-3.0-or-later
// Text <-> table conversion: how text becomes cells, how the grid becomes text again, and the
// two cell operations of the table editor.
#include "table/table_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using vellix::CellGrid;

namespace {

using Rows = std::vector<std::vector<const char*>>;

// Cells are stored row by row. The column count is taken from the first row, or 1 when there are
// no rows, so all rows are expected to have the same length.
CellGrid gridOf(const Rows& rows)
{
    CellGrid grid;
    grid.columns = rows.empty() ? 1 : static_cast<int>(rows.front().size());
    for (const auto& row : rows)
        for (const char* cell : row)
            grid.cells.append(QString::fromUtf8(cell));
    return grid;
}

// The column count is printed too, so grids with the same cells but different widths still compare
// unequal. For example, one row a, b gives "[a|b] (2 columns)".
std::string show(const CellGrid& grid)
{
    std::string out;
    for (int row = 0; row < grid.rows(); ++row) {
        out += "[";
        for (int column = 0; column < grid.columns; ++column)
            out += (column ? "|" : "") + grid.cell(row, column).toStdString();
        out += "]";
    }
    return out + " (" + std::to_string(grid.columns) + " columns)";
}

struct RoundTrip {
    const char* name;
    const char* text;
    bool tabSeparates;
    int columns;
    Rows grid;
    const char* back;
};

std::ostream& operator<<(std::ostream& os, const RoundTrip& c) { return os << c.name; }

class TableRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(TableRoundTrip, FillsTheGridAndWritesItBack)
{
    const RoundTrip& c = GetParam();
    CellGrid grid;
    vellix::fillGrid(grid, QString::fromUtf8(c.text), c.tabSeparates, c.columns);
    // When no rows are expected, the case's column count is kept. gridOf would set 1 in that case.
    const CellGrid expected = c.grid.empty() ? CellGrid{c.columns, {}} : gridOf(c.grid);
    EXPECT_EQ(show(grid), show(expected));
    EXPECT_EQ(vellix::gridToText(grid).toStdString(), std::string(c.back));
}

// The cases cover several rules. CR is dropped everywhere. A short last row is padded with empty
// cells. Empty cells at the end are not written back, but the first cell's line is always kept. A
// missing final LF is added on writing. Empty text, or text made only of CRs, gives no rows, and a
// column count of 0 is treated as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRoundTrip,
    ::testing::Values(
        RoundTrip{"TabsAndLineFeeds", "a\tb\nc\td\n", true, 2, {{"a", "b"}, {"c", "d"}}, "a\tb\nc\td\n"},
        RoundTrip{"SixLinesInThreeColumns", "one\ntwo\nthree\nfour\nfive\nsix", true, 3,
                  {{"one", "two", "three"}, {"four", "five", "six"}}, "one\ttwo\tthree\nfour\tfive\tsix\n"},
        RoundTrip{"SixLinesInOneColumn", "one\ntwo\nthree\nfour\nfive\nsix\n", true, 1,
                  {{"one"}, {"two"}, {"three"}, {"four"}, {"five"}, {"six"}},
                  "one\ntwo\nthree\nfour\nfive\nsix\n"},
        RoundTrip{"TabsBecomeBlanksWhenTheyDoNotSeparate", "a\tb\nc\td\n", false, 1, {{"a b"}, {"c d"}},
                  "a b\nc d\n"},
        RoundTrip{"CarriageReturnsAreDropped", "a\r\nb\rc\r\n", true, 1, {{"a"}, {"bc"}}, "a\nbc\n"},
        RoundTrip{"CarriageReturnAfterTheLastSeparator", "a\tb\n\r", true, 2, {{"a", "b"}}, "a\tb\n"},
        RoundTrip{"AdjacentSeparatorsGiveAnEmptyCell", "a\t\tb\n\nc", true, 3, {{"a", "", "b"}, {"", "c", ""}},
                  "a\t\tb\n\tc\n"},
        RoundTrip{"LastRowIsPadded", "a\tb\tc", true, 2, {{"a", "b"}, {"c", ""}}, "a\tb\nc\n"},
        RoundTrip{"EmptyCellsAtTheEndAreDropped", "a\tb\n\t\n\t\n", true, 2, {{"a", "b"}, {"", ""}, {"", ""}},
                  "a\tb\n"},
        RoundTrip{"FinalLineFeedIsAdded", "x", true, 1, {{"x"}}, "x\n"},
        RoundTrip{"LoneLineFeedIsOneEmptyCell", "\n", true, 1, {{""}}, "\n"},
        // The first character always stays, even when the whole table is empty.
        RoundTrip{"EmptyRowKeepsItsFirstCharacter", "\t\t\n", true, 3, {{"", "", ""}}, "\t\n"},
        RoundTrip{"EmptyTextGivesNoRows", "", true, 2, {}, ""},
        RoundTrip{"OnlyCarriageReturnsGiveNoRows", "\r\r", true, 2, {}, ""},
        RoundTrip{"ColumnCountBelowOneIsOne", "a\nb", true, 0, {{"a"}, {"b"}}, "a\nb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The guess is one column more than the number of tabs on the first line, and later lines are not
// read. So 255 tabs give 256, and 70000 tabs stop at kMaxTableColumns.
TEST(TableColumnGuess, CountsTheTabsOfTheFirstLine)
{
    struct Case { QString text; int columns; };
    const Case cases[] = {
        {QStringLiteral("a\tb\nc"), 2},
        {QString(), 1},
        {QStringLiteral("\t\t\t"), 4},
        {QStringLiteral("a\nb\tc\td"), 1},
        {QStringLiteral("a b\tc\r\nd"), 2},
        // Wide first lines are counted, not wrapped at 256.
        {QString(255, QLatin1Char('\t')), 256},
        {QString(300, QLatin1Char('\t')) + QLatin1Char('\n'), 301},
        {QString(70000, QLatin1Char('\t')), vellix::kMaxTableColumns},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vellix::guessColumnCount(c.text), c.columns) << c.text.left(20).toStdString();
}

// Deleting b moves c and d back one cell and pads the end with an empty cell. Deleting that empty
// last cell still succeeds and leaves the grid as it was.
TEST(TableCellOperations, DeleteMovesTheRestBack)
{
    CellGrid grid = gridOf({{"a", "b"}, {"c", "d"}});
    ASSERT_TRUE(vellix::deleteCell(grid, 0, 1));
    EXPECT_EQ(show(grid), show(gridOf({{"a", "c"}, {"d", ""}})));
    ASSERT_TRUE(vellix::deleteCell(grid, 1, 1));
    EXPECT_EQ(show(grid), show(gridOf({{"a", "c"}, {"d", ""}})));
}

// A row is added only when a filled cell would be pushed past the end. In the full grid d needs a
// new row. In roomLeft the empty last cell takes up the shift, and the grid keeps its two rows.
TEST(TableCellOperations, InsertAddsARowOnlyWhenSomethingIsPushedIntoIt)
{
    CellGrid full = gridOf({{"a", "b"}, {"c", "d"}});
    ASSERT_TRUE(vellix::insertCell(full, 0, 0));
    EXPECT_EQ(show(full), show(gridOf({{"", "a"}, {"b", "c"}, {"d", ""}})));

    CellGrid roomLeft = gridOf({{"a", "b"}, {"c", ""}});
    ASSERT_TRUE(vellix::insertCell(roomLeft, 0, 1));
    EXPECT_EQ(show(roomLeft), show(gridOf({{"a", ""}, {"b", "c"}})));
}

// Whole rows or columns move to the target position and the others close up. A move onto itself
// succeeds and changes nothing.
TEST(TableCellOperations, RowsAndColumnsMoveWhole)
{
    const CellGrid start = gridOf({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    struct Case {
        bool row;
        int from;
        int to;
        Rows after;
    };
    const Case cases[] = {
        {true, 0, 2, {{"d", "e", "f"}, {"g", "h", "i"}, {"a", "b", "c"}}},
        {true, 2, 0, {{"g", "h", "i"}, {"a", "b", "c"}, {"d", "e", "f"}}},
        {true, 1, 0, {{"d", "e", "f"}, {"a", "b", "c"}, {"g", "h", "i"}}},
        {true, 1, 1, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}},
        {false, 0, 2, {{"b", "c", "a"}, {"e", "f", "d"}, {"h", "i", "g"}}},
        {false, 2, 1, {{"a", "c", "b"}, {"d", "f", "e"}, {"g", "i", "h"}}},
    };
    for (const Case& c : cases) {
        CellGrid grid = start;
        ASSERT_TRUE(c.row ? vellix::moveRow(grid, c.from, c.to) : vellix::moveColumn(grid, c.from, c.to));
        EXPECT_EQ(show(grid), show(gridOf(c.after))) << (c.row ? "row " : "column ") << c.from << " to " << c.to;
    }
}

// Every position outside the one-row, two-column grid is refused without touching the grid.
// Inserting into a grid with no rows is refused as well.
TEST(TableCellOperations, CellsOutsideTheGridAreRefused)
{
    CellGrid grid = gridOf({{"a", "b"}});
    const CellGrid before = grid;
    const std::pair<int, int> outside[] = {{-1, 0}, {1, 0}, {0, 2}, {0, -1}};
    for (const auto& [row, column] : outside) {
        EXPECT_FALSE(vellix::deleteCell(grid, row, column));
        EXPECT_FALSE(vellix::insertCell(grid, row, column));
    }
    for (const int outsideRow : {-1, 1}) {
        EXPECT_FALSE(vellix::moveRow(grid, outsideRow, 0));
        EXPECT_FALSE(vellix::moveRow(grid, 0, outsideRow));
    }
    for (const int outsideColumn : {-1, 2}) {
        EXPECT_FALSE(vellix::moveColumn(grid, outsideColumn, 0));
        EXPECT_FALSE(vellix::moveColumn(grid, 0, outsideColumn));
    }
    EXPECT_EQ(show(grid), show(before));
    CellGrid empty{3, {}};
    EXPECT_FALSE(vellix::insertCell(empty, 0, 0));
}
