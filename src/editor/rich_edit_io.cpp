// SPDX-License-Identifier: GPL-3.0-or-later
// The text window's files: Rich Text Format and plain text, read and written whole.
#include "rich_edit.h"

#include "long_run_wrap.h"
#include "platform/cp1252.h"
#include "language/messages.h"
#include "platform/atomic_file.h"
#include "rtf_reader.h"
#include "rtf_writer.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>

namespace vellix {

namespace {

// Plain text files come from everywhere: UTF-8 (with or without a byte order mark), the
// UTF-16 that Windows editors call "Unicode", or Windows-1252 from older programs.
QString decodePlainText(const QByteArray& data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.constData() + 3, data.size() - 3);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(data).sliced(2));
    }
    return decodeUtf8OrCp1252(data);
}

QString plainFileText(const QByteArray& data)
{
    QString text = decodePlainText(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // NUL and the other control characters of a binary file would only show as boxes.
    text.removeIf([](QChar ch) { return ch.unicode() < 0x20 && ch != u'\n' && ch != u'\t'; });
    return text;
}

} // namespace

void RichEdit::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(FileOperation::Open, path, errno);
    // The whole file is read before the document is touched, so a read error leaves the
    // text in the window as it was.
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileError(FileOperation::Load, path, errno);
    file.close();

    QTextDocument* doc = document();
    // A loaded file starts a new history; keeping undo steps for it would also double the
    // memory of a large file.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // Clearing inside the edit block makes the whole load one change of the whole document,
    // which the view lays out step by step from the top (as for setPlainText) instead of
    // laying out every paragraph of a large file before the call returns.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    doc->clear();
    bool done = false;
    if (!plainTextMode_ && RtfReader::isRtf(data)) {
        RtfReader reader;
        done = reader.read(QByteArrayView(data), cursor);
        if (done)
            longRunWrap_->adaptToDocument();
        else
            doc->clear(); // what the failed reading inserted is no part of the plain text
    }
    if (!done) {
        // The line breaking is chosen before the text goes in, so that the view lays out a
        // paragraph without blanks only once, breaking it anywhere.
        const QString text = plainFileText(data);
        longRunWrap_->prepareFor(text);
        cursor.insertText(text, QTextCharFormat());
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);

    cursor.setPosition(0);
    setTextCursor(cursor);
    setModified(false);
}

void RichEdit::saveToFile(const QString& path) const
{
    const QByteArray bytes = plainTextMode_ ? toPlainBytes() : toRtf();
    // Whole or not at all: on a full disk or in a folder we may not write, the file that was
    // there stays as it was.
    if (const int code = writeFileAtomically(path, bytes))
        throw fileError(FileOperation::Save, path, code);
}

QByteArray RichEdit::toRtf(bool selectionOnly) const
{
    const RtfWriter writer;
    if (!selectionOnly)
        return writer.write(*document());
    const QTextCursor cursor = textCursor();
    return writer.write(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

QByteArray RichEdit::toPlainBytes() const
{
    // A manual line break inside a paragraph is a line break in a text file too.
    QString plain = text();
    plain.replace(QLatin1Char('\v'), QLatin1String("\r\n"));
    return plain.toUtf8();
}

} // namespace vellix
