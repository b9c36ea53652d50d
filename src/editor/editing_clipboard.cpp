// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing_clipboard.h"

#include "rich_edit.h"
#include "rtf_reader.h"
#include "scan_quality.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace vellix {

QMimeData* selectionMimeData(const RichEdit& edit)
{
    auto* mime = new QMimeData;
    const QTextDocumentFragment fragment(edit.textCursor());
    mime->setText(fragment.toPlainText());
    mime->setHtml(fragment.toHtml());
    const QByteArray rtf = edit.toRtf(true);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    // The same Rich Text under the program's own name: pasted back into the text window it
    // keeps the pen's quality classes, which the public forms do not carry to us.
    mime->setData(QLatin1String(kInternalTextMimeType), rtf);
    return mime;
}

void copySelectionToClipboard(const RichEdit& edit)
{
    if (!edit.textCursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(selectionMimeData(edit));
}

} // namespace vellix

namespace vellix {

namespace {

// Text that came from another program was not read by the pen here, whatever it inherited
// from the text around it.
void clearScanQuality(QTextCursor& cursor, int from, int to)
{
    QTextDocument* doc = cursor.document();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(kScanQualityProperty))
                continue;
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (end <= start)
                continue;
            setScanQuality(format, kNoScanQuality);
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

} // namespace

QMimeData* RichEdit::createMimeDataFromSelection() const
{
    return selectionMimeData(*this);
}

void RichEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    // One step in the history, whatever the paste is made of.
    cursor.beginEditBlock();
    if (source->hasFormat(QLatin1String(kInternalTextMimeType))) {
        cursor.removeSelectedText();
        RtfReader reader;
        reader.setKeepLastParagraphMark(true);
        reader.read(QByteArrayView(source->data(QLatin1String(kInternalTextMimeType))), cursor);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    const int from = cursor.selectionStart();
    QTextEdit::insertFromMimeData(source);
    const int to = textCursor().position();
    QTextCursor strip(document());
    clearScanQuality(strip, from, to);
    cursor.endEditBlock();
}

} // namespace vellix
