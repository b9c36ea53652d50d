// SPDX-License-Identifier: GPL-3.0-or-later
// Paragraphs with a long run of characters and no break opportunity: a file without a single
// blank, the closing braces of a deeply nested RTF file read as plain text, a word typed without
// end. The toolkit's word-boundary line breaker measures the rest of such a run for every line,
// so the window breaks these lines anywhere instead; the text itself never changes.
#include "editor/long_run_wrap.h"
#include "editor/rich_edit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using vellix::LongRunWrap;
using vellix::RichEdit;

namespace {

constexpr int kLong = LongRunWrap::kLongRun;

QByteArray unbroken(int chars)
{
    QByteArray out;
    while (out.size() < chars)
        out += "abcdefghijklmnopqrstuvwxyz0123456789";
    out.truncate(chars);
    return out;
}

// Words of 150 characters: long, but each ends in a blank.
QByteArray longWords(int chars)
{
    QByteArray out;
    while (out.size() < chars)
        out += unbroken(150) + ' ';
    out.truncate(chars);
    return out;
}

// Groups opened one in another, deeper than the RTF reader follows, then all closed.
QByteArray nestedGroups(int groups)
{
    QByteArray out = "{\\rtf1\\ansi ";
    for (int i = 0; i < groups; ++i)
        out += "{\\b x";
    out += QByteArray(groups + 1, '}');
    return out;
}

bool breaksAnywhere(const RichEdit& edit)
{
    return edit.wordWrapMode() == QTextOption::WrapAnywhere;
}

// The window as the main window shows it, narrower so that lines are short.
class LongLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit_.resize(300, 200);
        edit_.show();
    }
    QString write(const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("file"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    // Waits for the check that follows a removal.
    bool settlesAt(bool anywhere)
    {
        return QTest::qWaitFor([&] { return breaksAnywhere(edit_) == anywhere; }, 5000);
    }

    QTemporaryDir dir_;
    RichEdit edit_;
};

} // namespace

TEST_F(LongLines, OpeningChoosesTheLineBreakingByTheLongestRun)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool plainMode;
        bool anywhere;
    };
    const QByteArray words = longWords(3 * kLong);
    const QByteArray run = unbroken(3 * kLong);
    const Case cases[] = {
        {"no blank", run, true, true},
        {"no blank in rich mode", run, false, true},
        {"a run just too short", unbroken(kLong - 1) + " " + unbroken(kLong - 1), true, false},
        {"no-break spaces hold a run together", unbroken(kLong / 2) + "\xC2\xA0" + unbroken(kLong / 2), true, true},
        {"long words", words, true, false},
        {"as RTF", "{\\rtf1\\ansi " + run + "}", false, true},
        {"as RTF, lines of the file inside the run", "{\\rtf1\\ansi " + run.left(kLong / 2) + "\r\n" + run.mid(kLong / 2) + "}", false, true},
        {"long words as RTF", "{\\rtf1\\ansi " + words + "}", false, false},
        {"nested too deep, read as plain text", nestedGroups(5 * kLong), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_.setPlainTextMode(c.plainMode);
        edit_.loadFromFile(write(c.bytes));
        EXPECT_EQ(breaksAnywhere(edit_), c.anywhere);
        EXPECT_EQ(edit_.breaksLinesAnywhere(), c.anywhere);
    }
}

TEST_F(LongLines, AnUnbrokenLineKeepsItsTextAndFillsEveryWrappedLine)
{
    const QByteArray run = unbroken(20 * kLong);
    const QByteArray nested = nestedGroups(20 * kLong);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool plainMode;
        QString text; // as the window holds it
    };
    const Case cases[] = {
        {"no blank", run, true, QString::fromLatin1(run)},
        {"nested too deep", nested, false, QString::fromLatin1(nested)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_.setPlainTextMode(c.plainMode);
        edit_.setWordWrap(true);
        edit_.loadFromFile(write(c.bytes));
        EXPECT_EQ(edit_.text(), c.text);
        EXPECT_EQ(edit_.toPlainBytes(), c.text.toUtf8()); // saved as plain text: no break added

        const int lines = edit_.lineCount();
        const QTextLayout* layout = edit_.document()->firstBlock().layout();
        ASSERT_EQ(layout->lineCount(), lines);
        EXPECT_GT(lines, c.text.size() / 200); // a 300-pixel line holds far fewer characters
        int chars = 0;
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout->lineAt(i);
            EXPECT_EQ(line.textStart(), chars) << "line " << i;
            chars += line.textLength();
            // Every line but the last is full: one character more would not fit (a blank at
            // the end of a line takes no width).
            if (i + 1 < lines && c.text.at(chars - 1) != QLatin1Char(' ')) {
                const qreal next = QFontMetricsF(edit_.document()->defaultFont()).horizontalAdvance(c.text.at(chars));
                EXPECT_GT(line.naturalTextWidth() + next, line.width()) << "line " << i;
            }
        }
        EXPECT_EQ(chars, c.text.size());

        edit_.setWordWrap(false);
        EXPECT_EQ(edit_.lineCount(), 1);
    }
}

TEST_F(LongLines, TypingAndInsertingSwitchOnceARunGrowsLong)
{
    const QString half = QString::fromLatin1(unbroken(kLong / 2 + 1));
    struct Case {
        const char* name;
        std::function<void(RichEdit&)> act;
        bool anywhere;
    };
    const Case cases[] = {
        {"typed without a blank",
         [](RichEdit& e) { QTest::keyClicks(&e, QString(kLong, QLatin1Char('w'))); }, true},
        {"typed with a blank",
         [](RichEdit& e) { QTest::keyClicks(&e, QString(kLong - 10, QLatin1Char('w')) + QStringLiteral(" www")); }, false},
        {"two halves of the pen's text",
         [&](RichEdit& e) { e.insertFormatted(half, {}); e.insertFormatted(half, {}); }, true},
        {"two halves with a blank between",
         [&](RichEdit& e) { e.insertFormatted(half + QLatin1Char(' '), {}); e.insertFormatted(half, {}); }, false},
        {"the second half before the first",
         [&](RichEdit& e) { e.insertFormatted(half, {}); e.setSelStart(0); e.insertFormatted(half, {}); }, true},
        {"the blank between two halves deleted with the key",
         [&](RichEdit& e) {
             e.insertFormatted(half + QLatin1Char(' ') + half, {});
             e.setSelStart(half.size());
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         true},
        {"the break between two halves deleted with the key",
         [&](RichEdit& e) {
             e.insertFormatted(half + QLatin1Char('\n') + half, {});
             e.setSelStart(half.size() + 2);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         true},
        {"halves in two paragraphs",
         [&](RichEdit& e) { e.insertFormatted(half + QLatin1Char('\n'), {}); e.insertFormatted(half, {}); }, false},
        {"a large paste with the run at its far end",
         [](RichEdit& e) { e.setSelText(QString::fromLatin1(longWords(20 * kLong) + ' ' + unbroken(kLong))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_.setText(QString());
        ASSERT_TRUE(settlesAt(false));
        c.act(edit_);
        EXPECT_EQ(breaksAnywhere(edit_), c.anywhere);
    }
}

TEST_F(LongLines, RemovingTheLastLongRunReturnsToWordBoundaries)
{
    const QByteArray words = longWords(20 * kLong);
    edit_.setPlainTextMode(true);
    edit_.loadFromFile(write(words + "\r\n" + unbroken(3 * kLong) + "\r\n" + words));
    ASSERT_TRUE(breaksAnywhere(edit_));

    // A blank typed into the middle of the run still leaves runs long enough.
    const int runStart = edit_.text().indexOf(QLatin1String("\r\n")) + 2;
    edit_.setSelStart(runStart + kLong + 10);
    QTest::keyClick(&edit_, Qt::Key_Space);
    EXPECT_TRUE(breaksAnywhere(edit_));

    // The paragraph of the run selected and deleted with the key: the long words stay.
    edit_.select(runStart, 3 * kLong + 1);
    QTest::keyClick(&edit_, Qt::Key_Delete);
    EXPECT_TRUE(settlesAt(false));
    EXPECT_EQ(edit_.text(), QString::fromLatin1(words + "\r\n\r\n" + words));

    // A new document never inherits the breaking of the old one.
    edit_.loadFromFile(write(unbroken(2 * kLong)));
    ASSERT_TRUE(breaksAnywhere(edit_));
    edit_.selectAll();
    QTest::keyClick(&edit_, Qt::Key_Delete);
    EXPECT_FALSE(breaksAnywhere(edit_));
}
