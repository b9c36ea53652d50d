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
#include <memory>

namespace vellix {

namespace {

QFont inPoints(QFont font, int screenDpi)
{
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / std::max(1, screenDpi));
    return font;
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

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !newPage())
            return page;
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.left(), area.top() - qreal(page) * area.height());
        context.clip = QRectF(0, qreal(page) * area.height(), area.width(), area.height());
        doc.documentLayout()->draw(&painter, context);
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
