// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents the way a fetch leaves them: characters with a colour, a size and a quality class,
// scans parted by a separator without one.

#include "editor/scan_quality.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace vellix::test {

struct ScanText {
    QString text;
    int quality = 3;
};

// Appends the scans at the end of the document, each parted from the one before by `separator`.
inline void appendScans(QTextDocument& document, const std::vector<ScanText>& scans, QChar separator = u' ')
{
    static const QColor kColours[4] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::black};
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    for (const ScanText& scan : scans) {
        if (!document.isEmpty())
            cursor.insertText(QString(separator), QTextCharFormat());
        QTextCharFormat format;
        format.setForeground(kColours[scan.quality]);
        format.setFontPointSize(10 + scan.quality);
        setScanQuality(format, scan.quality);
        cursor.insertText(scan.text, format);
    }
}

} // namespace vellix::test
