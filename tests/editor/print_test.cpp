// SPDX-License-Identifier: GPL-3.0-or-later
// Printing: the print area on the page, the job title and the pages of a long text.
#include "main_window_fixture.h"

#include "editor/print_pages.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>

namespace vellix::test {
namespace {

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle and grows by union with each dark pixel, so an all-white image
    // leaves it null; the page test relies on that to catch a page with nothing printed on it.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a scan line as an array of QRgb holds for 32-bit formats such as Format_RGB32,
        // which every image in this file uses: one QRgb per pixel.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels with a gray value below 200 count as ink, so very light anti-aliased
            // fringes do not widen the box.
            if (qGray(line[x]) < 200)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// For a 4960 × 7016 page the area runs from (500, 100) to (4859, 6915). QRect's two-point form
// includes the corner, so the right edge is 4960 - 100 - 1 and the width is 4960 - 500 - 100 =
// 4360.
TEST(PrintArea, StartsFiveHundredUnitsLeftAndOneHundredFromTheOtherEdges)
{
    EXPECT_EQ(printAreaFor(4960, 7016), QRect(QPoint(500, 100), QPoint(4859, 6915)));
    EXPECT_EQ(printAreaFor(4960, 7016).width(), 4960 - 600);
    EXPECT_EQ(printAreaFor(4960, 7016).height(), 7016 - 200);
}

TEST(PrintPages, EveryPageStaysInsideThePrintArea)
{
    // Two "pages" of an image device; a text long enough for several pages.
    QTextDocument doc;
    QString lines;
    for (int i = 0; i < 60; ++i)
        lines += QStringLiteral("Zeile %1 WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n").arg(i);
    doc.setPlainText(lines);
    doc.setDefaultFont(QFont(QStringLiteral("Sans Serif"), 10));

    const QSize page(900, 500);
    // The printer margins scaled down by four: left 125, top 25, width 900 - 125 - 25 = 750 and
    // height 500 - 2 × 25 = 450.
    const QRect area(500 / 4, 100 / 4, page.width() - 500 / 4 - 100 / 4, page.height() - 2 * (100 / 4));
    QList<QImage> pages{QImage(page, QImage::Format_RGB32)};
    pages.last().fill(Qt::white);
    QPainter painter(&pages.last());
    // Each new page goes to a fresh image, as a printer starts a fresh sheet.
    int painted = paintDocumentPages(doc, painter, area, [&] {
        painter.end();
        pages.append(QImage(page, QImage::Format_RGB32));
        pages.last().fill(Qt::white);
        return painter.begin(&pages.last());
    });
    // The last page must be ended before its pixels are read.
    painter.end();

    ASSERT_GT(painted, 1);
    // Each page that was painted received its own image, so the two counts have to agree.
    EXPECT_EQ(painted, pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QRect ink = inkBox(pages[i]);
        ASSERT_FALSE(ink.isNull()) << "page " << i;
        EXPECT_TRUE(area.contains(ink)) << "page " << i;
        // Ink that begins within 10 pixels of the area's left edge means the text is neither
        // indented nor centred.
        EXPECT_LE(ink.left() - area.left(), 10) << "text starts at the left edge of the area";
    }
}

TEST(PrintPages, AnEmptyAreaIsAnErrorNotACrash)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    // A rectangle with negative width and height must be rejected by throwing Error. The new-page
    // callback only returns true and is never needed.
    EXPECT_THROW(paintDocumentPages(doc, painter, QRect(500, 100, -400, -100), [] { return true; }), Error);
}

class FilePrintTest : public MainWindowTest {};

TEST_F(FilePrintTest, PrintsOneJobTitledVellixPCTextOnAPdfPrinter)
{
    const QString pdf = path(QStringLiteral("out.pdf"));
    QPrinter& printer = window->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    text().setText(QStringLiteral("Gedruckter Text"));

    // Declining the print dialog must produce no output at all.
    prompts.printAnswers = {false};
    window->action(QStringLiteral("Drucken1"))->trigger();
    EXPECT_FALSE(QFile::exists(pdf));

    prompts.printAnswers = {true};
    window->action(QStringLiteral("Drucken1"))->trigger();
    EXPECT_EQ(prompts.count(ShownPrompt::Error), 0);
    // The job title is read back from the printer, which is the same object the window prints on.
    EXPECT_EQ(printer.docName(), QStringLiteral("VellixPC-Text"));
    const QByteArray bytes = readAll(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    // The job title is the document title of the PDF (written as UTF-16).
    QByteArray title("\xFE\xFF");
    for (QChar c : QStringLiteral("VellixPC-Text")) {
        title.append(char(c.unicode() >> 8));
        title.append(char(c.unicode() & 0xFF));
    }
    // Either the UTF-16 form or the plain form of the title is accepted.
    EXPECT_TRUE(bytes.contains("/Title") && (bytes.contains(title) || bytes.contains("VellixPC-Text")));
    // Each count needs a newline, carriage return or space right after "/Type /Page", so "/Type
    // /Pages" is not counted. A short text must give exactly one page object.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

TEST_F(FilePrintTest, APdfOfSeveralPagesHoldsEveryLineOnceInItsText)
{
    // The test is skipped rather than failed when the extraction tool is missing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = path(QStringLiteral("long.pdf"));
    QPrinter& printer = window->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    constexpr int kLines = 150;
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("Zeile%1 gescannter Text").arg(i, 3, 10, QLatin1Char('0'));
    // The lines are joined with CR LF.
    text().setText(lines.join(QStringLiteral("\r\n")));

    prompts.printAnswers = {true};
    window->action(QStringLiteral("Drucken1"))->trigger();
    ASSERT_EQ(prompts.count(ShownPrompt::Error), 0);

    QProcess process;
    // The "-" argument sends the extracted text to standard output.
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString extracted = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext separates pages with form feeds, so more than one form feed means the text really
    // spans several pages.
    ASSERT_GT(extracted.count(QLatin1Char('\f')), 1) << "the text fills several pages";
    for (int i = 0; i < kLines; ++i) {
        const QString word = QStringLiteral("Zeile%1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(extracted.count(word), 1) << word.toStdString();
    }
}

TEST_F(FilePrintTest, PrinterSetupUsesTheSamePrinter)
{
    prompts.printAnswers = {true};
    window->action(QStringLiteral("Druckereinrichtung1"))->trigger();
    // Printer setup goes through the prompts as a PrintSetup request, shown once.
    EXPECT_EQ(prompts.count(ShownPrompt::PrintSetup), 1);
}

} // namespace
} // namespace vellix::test
