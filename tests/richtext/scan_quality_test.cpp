// SPDX-License-Identifier: GPL-3.0-or-later
// The pen's quality class stays with each character: through the program's RTF, editing,
// undo and redo, and copy and paste inside the program; typed text and text pasted from
// other programs have none, and word processors read the file as if it were not there.
#include "editor/editing_clipboard.h"
#include "editor/rich_edit.h"
#include "editor/scan_quality.h"
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace rtftest;
using vellix::RichEdit;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The quality classes of a document, one sign per character: 0 to 3, '-' for none and '|'
// for a paragraph break.
QString qualitiesOf(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin())
            out += QLatin1Char('|');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const int q = vellix::scanQuality(it.fragment().charFormat());
            out += QString(it.fragment().length(), q < 0 ? QLatin1Char('-') : QChar(u'0' + q));
        }
    }
    return out;
}

// Inserts text as the pen does, character by character; the classes say each character's
// class as a digit or '-' for none.
void fetch(RichEdit& edit, const QString& text, const QString& classes, const QColor& color = Qt::black)
{
    ASSERT_EQ(text.size(), classes.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QTextCharFormat f;
        f.setForeground(color);
        f.setFontPointSize(12);
        vellix::setScanQuality(f, classes.at(i) == u'-' ? vellix::kNoScanQuality : classes.at(i).digitValue());
        edit.insertFormatted(text.mid(i, 1), f);
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ScanQuality, SurvivesSaveAndOpen)
{
    QTemporaryDir dir;
    RichEdit edit;
    fetch(edit, u("Hallo Welt\nzwei"), u("33300-2211-0123"));
    const QString expected = qualitiesOf(*edit.document());
    ASSERT_EQ(expected, u("33300-2211|0123"));
    const QString path = dir.filePath(QStringLiteral("q.rtf"));
    edit.saveToFile(path);

    RichEdit back;
    back.loadFromFile(path);
    EXPECT_EQ(back.text(), edit.text());
    EXPECT_EQ(qualitiesOf(*back.document()), expected);
    // Written again, the file is the same: nothing is lost or added on the way.
    EXPECT_EQ(back.toRtf(), edit.toRtf());
}

TEST(ScanQuality, ReaderTakesTheClassFromItsOwnDestinationOnly)
{
    struct Case {
        const char* rtf;
        const char* qualities;
    } cases[] = {
        // A class holds for the text after it in its group, to the next one or the group's end.
        {R"({\rtf1 a{\*\vellixq2}bc{\*\vellixq0}d{\*\vellixq}e})", "-220-"},
        {R"({\rtf1 {\*\vellixq1}a{b{\*\vellixq3}c}d})", "1131"},
        // \plain starts anew, without a class.
        {R"({\rtf1 {\*\vellixq1}a\plain b})", "1-"},
        // Out of range: no class; other starred destinations are skipped whole as before.
        {R"({\rtf1 {\*\vellixq7}a{\*\vellixq-1}b})", "--"},
        {R"({\rtf1 a{\*\shppict {\*\vellixq2}x}b{\*\vellixq2 junk{\b y}}c})", "--2"},
        // Not after a star, the word is a destination of its own that no reader shows.
        {R"({\rtf1 a{\vellixq2 x}b})", "--"},
        // In the font table it means nothing.
        {R"({\rtf1{\fonttbl{\f0 Arial{\*\vellixq2};}}\f0 a})", "-"},
    };
    for (const Case& c : cases) {
        const Read read = readRtf(QByteArray(c.rtf));
        EXPECT_EQ(qualitiesOf(*read.doc), QString::fromLatin1(c.qualities)) << c.rtf;
    }
}

TEST(ScanQuality, SurvivesUndoAndRedo)
{
    RichEdit edit;
    edit.document()->setUndoRedoEnabled(true);
    fetch(edit, u("Scan text"), u("012301230"));
    edit.select(2, 5);
    edit.clearSelection();
    ASSERT_EQ(qualitiesOf(*edit.document()), u("0130"));
    edit.undo();
    EXPECT_EQ(qualitiesOf(*edit.document()), u("012301230"));
    edit.redo();
    EXPECT_EQ(qualitiesOf(*edit.document()), u("0130"));
    edit.undo();
    EXPECT_EQ(edit.text(), u("Scan text"));
    EXPECT_EQ(qualitiesOf(*edit.document()), u("012301230"));
}

class ScanQualityKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit_.resize(400, 200);
        edit_.show();
        edit_.activateWindow();
        edit_.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
        QApplication::clipboard()->clear();
    }
    RichEdit edit_;
};

TEST_F(ScanQualityKeys, CopyAndPasteInsideTheProgramKeepTheClasses)
{
    fetch(edit_, u("Wort Satz"), u("3210-0123"), Qt::red);
    edit_.select(0, 4);
    QTest::keyClick(&edit_, Qt::Key_C, Qt::ControlModifier);
    edit_.setSelStart(edit_.textLength());
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), u("Wort SatzWort"));
    EXPECT_EQ(qualitiesOf(*edit_.document()), u("3210-01233210"));
    // The paste keeps the look too, and one undo takes it back whole.
    EXPECT_EQ(runsOf(*edit_.document()).back().color, QColor(Qt::red));
    edit_.undo();
    EXPECT_EQ(edit_.text(), u("Wort Satz"));

    // Cut and paste move the classes along with the text; a paragraph break comes along.
    edit_.setSelStart(edit_.textLength());
    fetch(edit_, u("\nNeu"), u("-012"));
    edit_.select(5, 9); // "Satz", the break (CR LF) and "Neu"
    QTest::keyClick(&edit_, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(edit_.text(), u("Wort "));
    edit_.setSelStart(0);
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), u("Satz\r\nNeuWort "));
    EXPECT_EQ(qualitiesOf(*edit_.document()), u("0123|0123210-"));
}

TEST_F(ScanQualityKeys, TextFromOtherProgramsAndTypedTextHaveNoClass)
{
    fetch(edit_, u("ab"), u("12"));
    // Plain text after a fetched character would take its format: not its class.
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("xy"));
    QApplication::clipboard()->setMimeData(plain);
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    // Rich Text and HTML from elsewhere, even Rich Text that names classes, bring none.
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>h</b>"));
    rich->setData(QStringLiteral("text/rtf"), QByteArray(R"({\rtf1 {\*\vellixq0}r})"));
    QApplication::clipboard()->setMimeData(rich);
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), u("abxyh"));
    EXPECT_EQ(qualitiesOf(*edit_.document()), u("12---"));

    // Typed text: after a fetched character, and over a selection of fetched characters.
    fetch(edit_, u("cd"), u("30"));
    QTest::keyClicks(&edit_, QStringLiteral("tt"));
    edit_.select(5, 2); // "cd"
    QTest::keyClicks(&edit_, QStringLiteral("z"));
    EXPECT_EQ(edit_.text(), u("abxyhztt"));
    EXPECT_EQ(qualitiesOf(*edit_.document()), u("12------"));

    // Text the program hands in (the table editor puts its cells back so) was not read either.
    edit_.setSelStart(1);
    edit_.setSelText(QStringLiteral("T"));
    EXPECT_EQ(qualitiesOf(*edit_.document()), u("1-2------"));
}

TEST(ScanQuality, WordProcessorsReadTheFileWithTheSameTextAndColours)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/packages.sh installs it for ./test";
    QTemporaryDir dir;
    RichEdit edit;
    fetch(edit, u("Grüße vom Stift"), u("333300-2211-000"), QColor(0, 0, 255));
    fetch(edit, u("\nrot"), u("-000"), QColor(255, 0, 0));
    const QString source = dir.filePath(QStringLiteral("scan.rtf"));
    edit.saveToFile(source);
    ASSERT_TRUE(readFile(source).contains("{\\*\\vellixq0}"));

    // LibreOffice converts it to plain text and writes it anew as Rich Text of its own.
    const QString out = dir.filePath(QStringLiteral("out"));
    auto convert = [&](const QString& to) {
        QProcess lo;
        lo.setProcessEnvironment([&] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
            return env;
        }());
        lo.start(office, {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), to,
                          QStringLiteral("--outdir"), out, source});
        return lo.waitForFinished(180000) && lo.exitCode() == 0;
    };
    ASSERT_TRUE(convert(QStringLiteral("txt:Text (encoded):UTF8")));
    QString text = QString::fromUtf8(readFile(QDir(out).filePath(QStringLiteral("scan.txt"))));
    text.remove(QChar(0xFEFF));
    EXPECT_EQ(text.trimmed(), u("Grüße vom Stift\nrot"));

    ASSERT_TRUE(convert(QStringLiteral("rtf")));
    const Read again = readRtf(readFile(QDir(out).filePath(QStringLiteral("scan.rtf"))));
    ASSERT_NE(again.doc, nullptr);
    EXPECT_EQ(plainOf(*again.doc), u("Grüße vom Stift\nrot"));
    QString colours;
    for (const TextRun& r : runsOf(*again.doc))
        if (r.text != u("\n"))
            colours += QString(r.text.size(), r.color == QColor(0, 0, 255) ? u'b' : r.color == QColor(255, 0, 0) ? u'r' : u'?');
    EXPECT_EQ(colours, u("bbbbbbbbbbbbbbbrrr"));
}
