// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pen memory for the emulator: numbered lines with quotes and umlauts, each at a quality
// and size class of its own, and the text a fetch with a blank separator makes of them.

#include <QString>
#include <QStringList>

namespace vellix::test {

// The emulator's scenario lines for `count` scans.
inline QString scans(int count)
{
    QString out;
    for (int i = 1; i <= count; ++i)
        out += QStringLiteral("scan quality=%1 size=%2 | Zeile %3 mit «Text» und Umlauten äöü\n")
                   .arg(i % 4).arg(i % 4).arg(i);
    return out;
}

// The fetched text of those scans, separated by blanks.
inline QString expectedText(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Zeile %1 mit «Text» und Umlauten äöü").arg(i);
    return lines.join(QLatin1Char(' '));
}

} // namespace vellix::test
