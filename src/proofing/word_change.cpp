// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/word_change.h"

#include "editor/scan_quality.h"

#include <QTextCursor>
#include <QTextDocument>

namespace vellix {

namespace {

QTextCharFormat formatAt(QTextDocument& doc, int position)
{
    QTextCursor c(&doc);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    return c.charFormat();  // the format of the character before the cursor's position
}

} // namespace

void changeWord(QTextDocument& doc, int position, int length, const QString& replacement)
{
    QTextCursor probe(&doc);
    probe.setPosition(position);
    probe.setPosition(position + length, QTextCursor::KeepAnchor);
    const QString old = probe.selectedText();
    if (old == replacement)
        return;
    // Only the middle that differs is replaced: the same start and end keep their format
    // and their quality untouched.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < replacement.size() && old[prefix] == replacement[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < replacement.size() - prefix &&
           old[old.size() - 1 - suffix] == replacement[replacement.size() - 1 - suffix])
        ++suffix;
    const int from = position + static_cast<int>(prefix);
    const int oldCount = static_cast<int>(old.size() - prefix - suffix);
    const QString middle = replacement.mid(prefix, replacement.size() - prefix - suffix);

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Each new character takes the format of the old one at its place, the last old one
    // for the rest; a pure insertion takes the format of the character before it.
    const int formatSource = oldCount > 0 ? from : std::max(position, from - 1);
    for (qsizetype k = 0; k < middle.size(); ++k) {
        const int source = oldCount > 0 ? from + std::min<int>(static_cast<int>(k), oldCount - 1)
                                        : formatSource;
        QTextCharFormat format = length > 0 ? formatAt(doc, source) : QTextCharFormat();
        setScanQuality(format, kNoScanQuality);
        cursor.setPosition(from + static_cast<int>(k) + oldCount);
        cursor.insertText(middle.mid(k, 1), format);
    }
    cursor.setPosition(from);
    cursor.setPosition(from + oldCount, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void markChecked(QTextDocument& doc, int position, int length)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (int i = position; i < position + length; ++i) {
        cursor.setPosition(i);
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        if (scanQuality(format) == kNoScanQuality)
            continue;
        setScanQuality(format, kNoScanQuality);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

} // namespace vellix
