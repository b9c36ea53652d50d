// SPDX-License-Identifier: GPL-3.0-or-later
#include "print_pages.h"
#include "rich_edit.h"

#include "language/messages.h"
#include "platform/error.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace vellix {

namespace {

QFont inPoints(QFont font, int screenDpi)
{
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / std::max(1, screenDpi));
    return font;
}

// A laid-out line of the document: its block's layout, its number there, where the block
// stands and the vertical middle of the line, in document coordinates.
struct PrintLine {
    QTextLayout* layout;
    int index;
    QPointF origin;
    qreal centreY;
};

QList<PrintLine> printLines(QTextDocument& doc)
{
    QList<PrintLine> lines;
    QAbstractTextDocumentLayout* documentLayout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!block.isVisible() || !layout)
            continue;
        documentLayout->blockBoundingRect(block);  // lays the block out if it is not yet
        // Where QTextLayout::draw would put the block; a single line is drawn from there.
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF rect = layout->lineAt(i).rect();
            lines.append({layout, i, origin, origin.y() + rect.center().y()});
        }
    }
    return lines;
}

} // namespace

QTextDocument* cloneForPrinting(const QTextDocument& source, int screenDpi)
{
    QTextDocument* doc = source.clone();
    doc->setDefaultFont(inPoints(doc->defaultFont(), screenDpi));
    doc->setDocumentMargin(0);
    return doc;
}

int paintDocumentPages(QTextDocument& doc, QPainter& painter, const QRect& area,
                       const std::function<bool()>& newPage)
{
    if (area.width() <= 0 || area.height() <= 0)
        throw Error(messageText(QStringLiteral("@printAreaEmpty")));

    doc.documentLayout()->setPaintDevice(painter.device());
    // Lines that would cross the bottom of the area move to the next page.
    doc.setPageSize(QSizeF(area.size()));
    const int pages = std::max(1, doc.pageCount());

    // Each line is painted on its page only. A clip would hide the lines of the pages before
    // and after from the eye, but a PDF keeps clipped text in its text layer, where copying,
    // searching and screen readers would find those lines twice.
    const qreal pageHeight = area.height();
    QList<QList<PrintLine>> linesOfPage(pages);
    for (const PrintLine& line : printLines(doc)) {
        const int page = std::clamp(static_cast<int>(std::floor(line.centreY / pageHeight)), 0, pages - 1);
        linesOfPage[page].append(line);
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !newPage())
            return page;
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.left(), area.top() - qreal(page) * pageHeight);
        painter.setPen(Qt::black);  // for text without a colour of its own
        for (const PrintLine& line : linesOfPage[page])
            line.layout->lineAt(line.index).draw(&painter, line.origin);
        painter.restore();
    }
    return pages;
}

void RichEdit::print(QPrinter& printer, const QRect& printArea, const QString& jobTitle) const
{
    if (printArea.width() <= 0 || printArea.height() <= 0)
        throw Error(messageText(QStringLiteral("@printAreaEmpty")));
    printer.setDocName(jobTitle);
    std::unique_ptr<QTextDocument> doc(cloneForPrinting(*document(), logicalDpiY()));

    // One painter for the whole document: one print job.
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(messageText(QStringLiteral("@printerUnavailable")));
    paintDocumentPages(*doc, painter, printArea, [&printer] { return printer.newPage(); });
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Error(messageText(QStringLiteral("@printFailed")));
}

} // namespace vellix
