// SPDX-License-Identifier: GPL-3.0-or-later
#include "rich_edit.h"

#include "long_run_wrap.h"
#include "scan_quality.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vellix {

namespace {

// The text a caller hands in may break lines as CR LF, LF or CR; QTextCursor would make a
// paragraph of each CR and each LF, so CR LF must become one break first.
QString normaliseBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Text between two document positions with paragraph breaks as CR LF. A line separator
// inside a paragraph (a manual line break) is one character and stays one: vertical tab.
QString crlfText(const QTextDocument* doc, int from, int to)
{
    QString out;
    if (to <= from)
        return out;
    out.reserve((to - from) + (to - from) / 16);
    QTextBlock block = doc->findBlock(from);
    while (block.isValid() && block.position() < to) {
        const int blockStart = block.position();
        const QString text = block.text();
        const int a = std::max(from, blockStart) - blockStart;
        const int b = std::min(to, blockStart + static_cast<int>(text.size())) - blockStart;
        if (b > a)
            out += QStringView(text).mid(a, b - a);
        const int separator = blockStart + static_cast<int>(text.size());
        if (separator >= from && separator < to && block.next().isValid())
            out += QLatin1String("\r\n");
        block = block.next();
    }
    out.replace(QChar::LineSeparator, QLatin1Char('\v'));
    return out;
}

// Text a caller hands in was not read by the pen, whatever the caret's format says.
QTextCharFormat withoutScanQuality(QTextCharFormat format)
{
    setScanQuality(format, kNoScanQuality);
    return format;
}

// A key or input method that types this text inserts it; control keys do not.
bool typesText(const QString& text)
{
    return !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t');
}

} // namespace

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false); // the tab key types a tab into the text
    setLineWrapMode(QTextEdit::WidgetWidth);
    longRunWrap_ = new LongRunWrap(this);
    connect(document(), &QTextDocument::contentsChange, this, &RichEdit::keepGlyphsOfLongParagraphs);
}

QString RichEdit::text() const
{
    return crlfText(document(), 0, document()->characterCount() - 1);
}

void RichEdit::setText(const QString& text)
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(normaliseBreaks(text), withoutScanQuality(currentCharFormat()));
    cursor.setPosition(0);
    setTextCursor(cursor);
}

int RichEdit::textLength() const
{
    const QTextDocument* doc = document();
    return (doc->characterCount() - 1) + (doc->blockCount() - 1);
}

int RichEdit::toCrlfPosition(int documentPosition) const
{
    const QTextDocument* doc = document();
    documentPosition = std::clamp(documentPosition, 0, doc->characterCount() - 1);
    return documentPosition + doc->findBlock(documentPosition).blockNumber();
}

int RichEdit::toDocumentPosition(int crlfPosition) const
{
    const QTextDocument* doc = document();
    if (crlfPosition <= 0)
        return 0;
    // The largest paragraph b whose CR LF start (position + b) is not behind the position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= crlfPosition)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const int end = block.position() + block.length() - 1; // before the paragraph break
    return std::min(crlfPosition - lo, end);
}

int RichEdit::selStart() const
{
    return toCrlfPosition(textCursor().selectionStart());
}

int RichEdit::selLength() const
{
    const QTextCursor cursor = textCursor();
    return toCrlfPosition(cursor.selectionEnd()) - toCrlfPosition(cursor.selectionStart());
}

void RichEdit::setSelStart(int start)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(toDocumentPosition(std::max(0, start)));
    setTextCursor(cursor);
}

void RichEdit::setSelLength(int length)
{
    select(selStart(), length);
}

void RichEdit::select(int start, int length)
{
    start = std::clamp(start, 0, textLength());
    length = std::clamp(length, 0, textLength() - start);
    QTextCursor cursor = textCursor();
    cursor.setPosition(toDocumentPosition(start));
    cursor.setPosition(toDocumentPosition(start + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichEdit::selText() const
{
    const QTextCursor cursor = textCursor();
    return crlfText(document(), cursor.selectionStart(), cursor.selectionEnd());
}

void RichEdit::setSelText(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(normaliseBreaks(text), withoutScanQuality(currentCharFormat()));
    setTextCursor(cursor);
}

void RichEdit::clearSelection()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void RichEdit::collapseSelection()
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionStart());
    setTextCursor(cursor);
}

QTextCharFormat RichEdit::insertionAttributes() const
{
    return currentCharFormat();
}

void RichEdit::setInsertionAttributes(const QTextCharFormat& format)
{
    setCurrentCharFormat(format);
}

void RichEdit::setInsertFontName(const QString& family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    mergeCurrentCharFormat(format);
}

void RichEdit::setInsertPointSize(qreal points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCurrentCharFormat(format);
}

void RichEdit::setInsertColor(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeCurrentCharFormat(format);
}

void RichEdit::setInsertBold(bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(format);
}

void RichEdit::setInsertItalic(bool italic)
{
    QTextCharFormat format;
    format.setFontItalic(italic);
    mergeCurrentCharFormat(format);
}

void RichEdit::insertFormatted(const QString& text, const QTextCharFormat& format)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(normaliseBreaks(text), format);
    setTextCursor(cursor);
}

void RichEdit::dropQualityOfInsertion()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !cursor.charFormat().hasProperty(kScanQualityProperty))
        return;
    // Without a selection this sets only what the next insertion takes.
    cursor.setCharFormat(withoutScanQuality(cursor.charFormat()));
    setTextCursor(cursor);
}

void RichEdit::keyPressEvent(QKeyEvent* event)
{
    // With Ctrl held a key is a command (Ctrl+C, Ctrl+V), whatever text it carries.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && typesText(event->text()) && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection() && cursor.charFormat().hasProperty(kScanQualityProperty)) {
            // The typed character replaces the selection; it takes the selection's look but
            // not its quality class.
            const QTextCharFormat format = withoutScanQuality(cursor.charFormat());
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            cursor.insertText(event->text(), format);
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        dropQualityOfInsertion();
    }
    QTextEdit::keyPressEvent(event);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (typesText(event->commitString()) && !isReadOnly())
        dropQualityOfInsertion();
    QTextEdit::inputMethodEvent(event);
}

bool RichEdit::isModified() const
{
    return document()->isModified();
}

void RichEdit::setModified(bool modified)
{
    document()->setModified(modified);
}

bool RichEdit::wordWrap() const
{
    return lineWrapMode() != QTextEdit::NoWrap;
}

void RichEdit::setWordWrap(bool wrap)
{
    setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool RichEdit::breaksLinesAnywhere() const
{
    return longRunWrap_->breaksAnywhere();
}

} // namespace vellix
