// SPDX-License-Identifier: GPL-3.0-or-later
// The table dialog over a real text window: opening, re-flowing, the cell buttons, OK and
// Cancel, the clipboard, the grid exit and the edits that re-fills start from, minimising and
// restoring, and rows and columns moved and resized with the mouse.
#include "table/t_tabelle.h"

#include "editor/rich_edit.h"
#include "platform/help.h"
#include "support/scripted_prompts.h"
#include "table/table_grid_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using vellix::RichEdit;
using vellix::T_tabelle;

namespace {

// Records which help topics and contexts the code under test asks for. It installs itself as the
// help viewer when built and uninstalls when destroyed, so it must be created before the dialog's
// help button is pressed. Contents and keyword searches are ignored.
class RecordingHelp : public vellix::HelpViewer {
public:
    RecordingHelp() { vellix::setHelpViewer(this); }
    ~RecordingHelp() override { vellix::setHelpViewer(nullptr); }
    void showContents(const QString&) override {}
    void showKeywordSearch(const QString&, const QString&) override {}
    // Keeps each requested topic name in order, so a test can compare the whole list against the
    // one topic it expects.
    void showTopic(const QString&, const QString& topic) override { topics.append(topic); }
    void showContext(const QString&, int context) override { contexts.append(context); }
    QStringList topics;
    QList<int> contexts;
};

// Fixture that opens the table dialog over a real text window. Members are built in the order they
// are declared: the scripted prompts first, then the text window, then the dialog that holds a
// pointer to it. They are destroyed in the reverse order, so the dialog always goes before the
// text window it points to.
class TableDialog : public ::testing::Test {
protected:
    // The grid as "a|b / c|d".
    std::string grid() const
    {
        // Rows are joined by " / " and cells by "|". For example, two columns holding a, b, c, d
        // give "a|b / c|d". A grid with no rows gives an empty string.
        const vellix::CellGrid& g = dialog.gridModel()->grid();
        std::string out;
        for (int row = 0; row < g.rows(); ++row) {
            if (row)
                out += " / ";
            for (int column = 0; column < g.columns; ++column)
                out += (column ? "|" : "") + g.cell(row, column).toStdString();
        }
        return out;
    }

    // Replaces the whole text and then shows the dialog. The dialog takes its table from the text
    // window when it is shown, which the reopening tests rely on.
    void open(const QString& text)
    {
        edit.setText(text);
        openKeepingText();
    }

    // Shows the dialog without touching the text, so a selection made beforehand still counts. It
    // waits until the window is exposed so header sizes and cell rectangles are valid for mouse
    // events. A failed ASSERT here ends only this helper, not the calling test.
    void openKeepingText()
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Moves the current cell directly on the view, without a mouse click. The cell buttons act on
    // this current cell.
    void setCurrent(int row, int column)
    {
        dialog.Grid->setCurrentIndex(dialog.gridModel()->index(row, column));
    }

    // Activates the dialog window, so that focus changes and key presses reach its widgets.
    void activate()
    {
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Clicks the centre of the cell's rectangle in viewport coordinates. This only works once the
    // dialog is exposed and laid out.
    void clickCell(int row, int column)
    {
        const QRect cell = dialog.Grid->visualRect(dialog.gridModel()->index(row, column));
        QTest::mouseClick(dialog.Grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    vellix::test::ScriptedPrompts prompts;
    RichEdit edit;
    T_tabelle dialog{&edit};
};

// Where along a header the mouse grabs a section: its middle, or a quarter of it from one end.
int along(const QHeaderView* header, int section, int quarters)
{
    // Returns the viewport position `quarters` quarters of the way into the section. For example,
    // a section starting at 40 with size 60 gives 55 for 1, 70 for 2 and 85 for 3.
    return header->sectionViewportPosition(section) + header->sectionSize(section) * quarters / 4;
}

QPoint at(const QHeaderView* header, int position)
{
    // A horizontal header takes the position as x at half its height. A vertical header takes it
    // as y at half its width.
    return header->orientation() == Qt::Horizontal ? QPoint(position, header->height() / 2)
                                                   : QPoint(header->width() / 2, position);
}

// Drags a section by the mouse from its middle to the far half of the section at `to`.
void dragSection(QHeaderView* header, int from, int to)
{
    // Presses at the middle of `from` and drops a quarter of the way in from the far side of `to`.
    // Moving forward drops at 3/4 of the target, moving back at 1/4, so the drop always lands past
    // the target's middle.
    QWidget* viewport = header->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(header, along(header, from, 2)));
    QTest::mouseMove(viewport, at(header, along(header, to, to > from ? 3 : 1)));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(header, along(header, to, to > from ? 3 : 1)));
}

// Drags the far edge of a section by the mouse, `by` pixels.
void dragSectionEdge(QHeaderView* header, int section, int by)
{
    QWidget* viewport = header->viewport();
    // The last pixel of the section is its edge, where a press starts a resize rather than a move.
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(header, edge));
    // The drag moves in two steps, to half the distance and then to the full distance, before the
    // release. With `by` = 12 it goes to edge+6, then edge+12.
    QTest::mouseMove(viewport, at(header, edge + by / 2));
    QTest::mouseMove(viewport, at(header, edge + by));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(header, edge + by));
}

// One edit for the re-fill test. Both expected grids use the "a|b / c|d" form of grid().
struct RefillCase {
    const char* name;
    // The elaborated type names TableDialogRefill here, before its definition further down.
    std::function<void(class TableDialogRefill&)> edit;
    const char* edited;        // the grid after the edit, two columns
    const char* threeColumns;  // after the column count went up by one
};

// Lets GoogleTest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const RefillCase& c) { return os << c.name; }

// The using-declarations make the fixture's protected members public. The case lambdas are written
// outside the class, so they need this to reach the members.
class TableDialogRefill : public TableDialog, public ::testing::WithParamInterface<RefillCase> {
public:
    using TableDialog::clickCell;
    using TableDialog::dialog;
    using TableDialog::prompts;
};

} // namespace

// The user edits the table and goes on to the tab box and the column count; after a cell
// button the focus reaches them from the button, not from the grid. Whatever way the focus
// went, the re-fill starts from the table as edited.
TEST_P(TableDialogRefill, StartsFromTheTableAsLastEdited)
{
    const RefillCase& c = GetParam();
    open(QStringLiteral("a\tb\nc\td\n"));
    activate();
    // Focus starts in the column count, so the edit has to take it away and the later steps bring
    // it back from wherever the edit left it.
    dialog.Spaltenanzahl->setFocus(Qt::MouseFocusReason);
    c.edit(*this);
    ASSERT_EQ(grid(), c.edited);

    // Ticking the tab box off and on again re-fills with the same count.
    QTest::mouseClick(dialog.tab2Spalte, Qt::LeftButton);
    // The first click clears the tab box and this second click ticks it again. The grid must come
    // back as it was after the edit, not as the original text.
    QTest::mouseClick(dialog.tab2Spalte, Qt::LeftButton);
    ASSERT_TRUE(dialog.tab2Spalte->isChecked());
    EXPECT_EQ(grid(), c.edited) << "tab box";

    // The focus arrives by keyboard this time. Key_Up then raises the count from 2 to 3. For the
    // delete case, "a|c / d|" flows as a, c, d into one row, because the trailing empty cell is
    // not carried over.
    dialog.Spaltenanzahl->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.Spaltenanzahl, Qt::Key_Up);
    ASSERT_EQ(dialog.Spaltenanzahl->value(), 3);
    EXPECT_EQ(grid(), c.threeColumns) << "column count";
}

// The name generator uses each case's name as the test's name.
INSTANTIATE_TEST_SUITE_P(
    Edits, TableDialogRefill,
    ::testing::Values(
        RefillCase{"DeleteButton",
                   [](TableDialogRefill& t) {
                       // Makes b the current cell by a real click, so the focus goes to the grid
                       // and then to the button.
                       t.clickCell(0, 1);
                       // b is filled, so deleting it asks a question. The answer has to be
                       // scripted before the click, or the question fails the test.
                       t.prompts.questionAnswers = {true};
                       QTest::mouseClick(t.dialog.B_Loeschen, Qt::LeftButton);
                   },
                   "a|c / d|", "a|c|d"},
        RefillCase{"InsertButton",
                   [](TableDialogRefill& t) {
                       // Inserting at the first cell pushes every cell one place forward. The last
                       // one, d, lands in a new row.
                       t.clickCell(0, 0);
                       QTest::mouseClick(t.dialog.B_Einfuegen, Qt::LeftButton);
                   },
                   "|a / b|c / d|", "|a|b / c|d|"},
        RefillCase{"ColumnDraggedOnTheHeader",
                   [](TableDialogRefill& t) { dragSection(t.dialog.Grid->horizontalHeader(), 0, 1); },
                   "b|a / d|c", "b|a|d / c||"},
        RefillCase{"RowDraggedOnTheHeader",
                   [](TableDialogRefill& t) { dragSection(t.dialog.Grid->verticalHeader(), 1, 0); },
                   "c|d / a|b", "c|d|a / b||"}),
    [](const auto& info) { return std::string(info.param.name); });

// The column count is guessed from the tabs of the first line: one tab gives 2 columns.
TEST_F(TableDialog, OpensWithTheGuessedColumnsAndWritesBackOnOk)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    EXPECT_EQ(dialog.Spaltenanzahl->value(), 2);
    EXPECT_EQ(grid(), "a|b / c|d");
    EXPECT_EQ(dialog.gridModel()->columnCount(), 2);
    dialog.B_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Line ends come back as CR LF. The text window reports them that way even for untouched text,
    // as the Cancel test shows.
    EXPECT_EQ(edit.text(), QStringLiteral("a\tb\r\nc\td\r\n"));
}

// With no tabs the guess is one column. Each new count re-flows the same cells at once, and with 4
// columns the six cells leave two empty cells at the end.
TEST_F(TableDialog, ColumnCountReflowsTheCells)
{
    open(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    EXPECT_EQ(dialog.Spaltenanzahl->value(), 1);
    EXPECT_EQ(grid(), "one / two / three / four / five / six");
    dialog.Spaltenanzahl->setValue(3);
    EXPECT_EQ(grid(), "one|two|three / four|five|six");
    dialog.Spaltenanzahl->setValue(4);
    EXPECT_EQ(grid(), "one|two|three|four / five|six||");
}

// Clearing the box turns tabs into blanks, so each line becomes one cell, and the count of 2 pairs
// those lines. Ticking it again at count 1 puts each tab-separated piece in its own row.
TEST_F(TableDialog, TabsStopSeparatingWhenTheBoxIsCleared)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    dialog.tab2Spalte->click();
    EXPECT_FALSE(dialog.tab2Spalte->isChecked());
    EXPECT_EQ(grid(), "a b|c d");
    dialog.Spaltenanzahl->setValue(1);
    EXPECT_EQ(grid(), "a b / c d");
    dialog.tab2Spalte->click();
    EXPECT_EQ(grid(), "a / b / c / d");
}

TEST_F(TableDialog, OkReplacesOnlyTheSelection)
{
    edit.setText(QStringLiteral("head\nx\ty\ntail"));
    // With the CR LF that the text window reports, "head" and its line end take 6 characters, so
    // the selection covers x, tab, y.
    edit.select(6, 3);
    ASSERT_EQ(edit.selText(), QStringLiteral("x\ty"));
    openKeepingText();
    EXPECT_EQ(grid(), "x|y");
    dialog.B_OK->click();
    // The written table ends in its own line end. The line end that followed y in the text stays
    // as well, which leaves an empty line before "tail".
    EXPECT_EQ(edit.text(), QStringLiteral("head\r\nx\ty\r\n\r\ntail"));
}

// The cell is changed on the model directly. Cancel must drop that change without writing anything
// to the text.
TEST_F(TableDialog, CancelLeavesTheTextAlone)
{
    open(QStringLiteral("a\tb\n"));
    dialog.gridModel()->setData(dialog.gridModel()->index(0, 0), QStringLiteral("changed"), Qt::EditRole);
    dialog.B_ABBRUCH->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(edit.text(), QStringLiteral("a\tb\r\n"));
}

// The inserted cell from the first opening must not survive Cancel. The second opening builds the
// grid only from the new text.
TEST_F(TableDialog, ReopeningAfterCancelTakesTheTextAgain)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    activate();
    clickCell(0, 0);
    QTest::mouseClick(dialog.B_Einfuegen, Qt::LeftButton);
    ASSERT_EQ(grid(), "|a / b|c / d|");
    dialog.B_ABBRUCH->click();
    open(QStringLiteral("x\ty\n"));
    EXPECT_EQ(grid(), "x|y");
}

// Empty text gives a grid with no rows. OK then writes nothing, rather than the table from the
// previous opening.
TEST_F(TableDialog, EmptyTextShowsNoStaleTable)
{
    open(QStringLiteral("a\tb\n"));
    dialog.B_ABBRUCH->click();
    open(QString());
    EXPECT_EQ(grid(), "");
    dialog.B_OK->click();
    EXPECT_EQ(edit.text(), QString());
}

// Answering no leaves the grid alone but still counts one question. The question's text and
// caption are checked exactly.
TEST_F(TableDialog, DeleteAsksForAFilledCellOnly)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    setCurrent(0, 1);
    prompts.questionAnswers = {false};
    dialog.B_Loeschen->click();
    EXPECT_EQ(grid(), "a|b / c|d");
    ASSERT_EQ(prompts.count(vellix::test::ShownPrompt::Question), 1);
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("Aktuelle Tabellenzelle löschen. Rest der Tabelle nachziehen."));
    EXPECT_EQ(prompts.shown.last().caption, QStringLiteral("Vellix"));

    prompts.questionAnswers = {true};
    dialog.B_Loeschen->click();
    // Yes deletes b and pulls c and d back one place, leaving the last cell empty.
    EXPECT_EQ(grid(), "a|c / d|");

    // The last cell is empty now: deleted without a question.
    setCurrent(1, 1);
    // Cell (1,1) is empty now, so no question is asked. The count stays at 2 and the grid does not
    // change.
    dialog.B_Loeschen->click();
    EXPECT_EQ(prompts.count(vellix::test::ShownPrompt::Question), 2);
    EXPECT_EQ(grid(), "a|c / d|");
}

TEST_F(TableDialog, InsertPushesTheTableForward)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    setCurrent(0, 0);
    dialog.B_Einfuegen->click();
    EXPECT_EQ(grid(), "|a / b|c / d|");
    EXPECT_EQ(dialog.Grid->currentIndex(), dialog.gridModel()->index(0, 0));
    dialog.B_OK->click();
    // The empty last cell is not written, so the last row is just "d".
    EXPECT_EQ(edit.text(), QStringLiteral("\ta\r\nb\tc\r\nd\r\n"));
}

TEST_F(TableDialog, LeavingTheGridKeepsTheEditsForTheNextRefill)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Grid->setFocus();
    // The model is changed while the grid has focus. Moving the focus away must keep the change in
    // the text that the next re-fill reads.
    dialog.gridModel()->setData(dialog.gridModel()->index(1, 1), QStringLiteral("D"), Qt::EditRole);
    dialog.Spaltenanzahl->setFocus();
    // The text returned here uses plain LF line ends, not the CR LF of the text window.
    EXPECT_EQ(dialog.tabellentext(), QStringLiteral("a\tb\nc\tD\n"));
    dialog.Spaltenanzahl->setValue(4);
    EXPECT_EQ(grid(), "a|b|c|D");
}

// Each case reopens the same dialog on a 3×3 table, drags one header section, checks the cells and
// then the text written on OK.
TEST_F(TableDialog, DraggedRowsAndColumnsMoveTheirCells)
{
    struct Case {
        Qt::Orientation header;
        int from;
        int to;
        const char* grid;
        const char* written;
    };
    const Case cases[] = {
        {Qt::Horizontal, 0, 2, "b|c|a / e|f|d / h|i|g", "b\tc\ta\r\ne\tf\td\r\nh\ti\tg\r\n"},
        {Qt::Vertical, 2, 0, "g|h|i / a|b|c / d|e|f", "g\th\ti\r\na\tb\tc\r\nd\te\tf\r\n"},
        {Qt::Vertical, 0, 1, "d|e|f / a|b|c / g|h|i", "d\te\tf\r\na\tb\tc\r\ng\th\ti\r\n"},
    };
    for (const Case& c : cases) {
        open(QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti\n"));
        activate();
        QHeaderView* header = c.header == Qt::Horizontal ? dialog.Grid->horizontalHeader()
                                                         : dialog.Grid->verticalHeader();
        ASSERT_TRUE(header->isVisible());
        dragSection(header, c.from, c.to);
        EXPECT_EQ(grid(), c.grid) << c.from << " to " << c.to;
        // The cells moved, not the header: it is in plain order again.
        EXPECT_EQ(header->logicalIndex(c.to), c.to);
        dialog.B_OK->click();
        EXPECT_EQ(edit.text().toStdString(), c.written);
    }
}

// Each header's first section grows by the 12 pixels dragged. Resizing must not change any cell.
TEST_F(TableDialog, RowsAndColumnsAreResizedWithTheMouse)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    activate();
    for (QHeaderView* header : {dialog.Grid->horizontalHeader(), dialog.Grid->verticalHeader()}) {
        ASSERT_TRUE(header->isVisible()) << header->orientation();
        const int before = header->sectionSize(0);
        dragSectionEdge(header, 0, 12);
        EXPECT_EQ(header->sectionSize(0), before + 12) << header->orientation();
    }
    EXPECT_EQ(grid(), "a|b / c|d");
}

TEST_F(TableDialog, MinimisingAndRestoringKeepsTheEdits)
{
    open(QStringLiteral("a\tb\nc\td\n"));
    activate();
    clickCell(1, 1);
    // Typing into the grid starts the cell editor with "D". Return then goes to that editor, which
    // is the focus widget.
    QTest::keyClicks(dialog.Grid, QStringLiteral("D"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cell editor hands its text over once the key has been handled.
    QCoreApplication::processEvents();
    ASSERT_EQ(grid(), "a|b / c|D");

    dialog.showMinimized();
    ASSERT_TRUE(dialog.isMinimized());
    dialog.showNormal();
    ASSERT_FALSE(dialog.isMinimized());
    EXPECT_EQ(grid(), "a|b / c|D");
    dialog.B_OK->click();
    EXPECT_EQ(edit.text(), QStringLiteral("a\tb\r\nc\tD\r\n"));
}

// For 3 columns the slider maximum is the grid's width without the row header, minus 25, and the
// value is (width − 23) / 3. For example, a width of 400 gives a maximum of 375 and a value of
// 125.
TEST_F(TableDialog, ColumnWidthFollowsTheCountWithinTheSliderRange)
{
    open(QStringLiteral("a\tb\tc"));
    // The columns share what the row handles leave of the grid.
    const int width = dialog.Grid->width() - dialog.Grid->verticalHeader()->width();
    ASSERT_GT(dialog.Grid->verticalHeader()->width(), 0);
    ASSERT_GT(width, 100);
    EXPECT_EQ(dialog.Spaltenbreite->maximum(), width - 25);
    EXPECT_EQ(dialog.Spaltenbreite->value(), (width - 20 - 3) / 3);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(dialog.Grid->columnWidth(column), dialog.Spaltenbreite->value());

    dialog.Spaltenanzahl->setValue(2000);
    // With 2000 columns the share would be far below 3 pixels. The width stays at 3, and the last
    // column gets it too.
    EXPECT_EQ(dialog.Spaltenbreite->value(), 3);
    EXPECT_EQ(dialog.Grid->columnWidth(1999), 3);
}

TEST_F(TableDialog, CopyPutsTheTableOnTheClipboard)
{
    open(QStringLiteral("a\tb\nc\t\n"));
    dialog.B_copy->click();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // The empty cell after "c" is not copied, so the second line is just "c".
    EXPECT_EQ(mime->text(), QStringLiteral("a\tb\nc\n"));
    EXPECT_FALSE(dialog.tabTxt->isVisible());
    // Either the Cancel button has the focus, or the window was not active at all, which can
    // happen on the offscreen platform.
    EXPECT_TRUE(dialog.B_ABBRUCH->hasFocus() || !dialog.isActiveWindow());
    EXPECT_EQ(edit.text(), QStringLiteral("a\tb\r\nc\t\r\n")) << "copying leaves the text window alone";
    // Besides plain text, the clipboard also holds an RTF copy of the table, with the tab written
    // as \tab.
    const QByteArray rtf = mime->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf")) << rtf.left(40).toStdString();
    EXPECT_TRUE(rtf.contains("a\\tab b")) << rtf.toStdString();
}

TEST_F(TableDialog, HelpOpensTheTableTopic)
{
    RecordingHelp help;
    open(QStringLiteral("a"));
    // The help button must ask for the table topic by name.
    dialog.SpeedButton1->click();
    EXPECT_EQ(help.topics, QStringList{QStringLiteral("tabellenbearbeitung")});
}

TEST_F(TableDialog, EnterInTheGridOrTheColumnCountPressesNoButton)
{
    open(QStringLiteral("a\tb\n"));
    setCurrent(0, 0);
    // Return in either widget must not press the dialog's default button. The dialog stays open
    // and the grid unchanged.
    for (QWidget* target : {static_cast<QWidget*>(dialog.Grid), static_cast<QWidget*>(dialog.Spaltenanzahl)}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << target->objectName().toStdString();
        EXPECT_EQ(grid(), "a|b") << target->objectName().toStdString();
    }
}
