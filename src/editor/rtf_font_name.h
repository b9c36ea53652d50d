// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Font names as RTF font tables can hold them: ';' ends an entry, braces and backslashes
// would break the table, and line breaks, tabs and other control characters have no place in
// a name. The reader and the writer clean names alike, so a name survives a round trip.

#include <QString>

namespace vellix {

inline QString cleanRtfFontName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == u';' || c == u'{' || c == u'}' || c == u'\\' || c == 0x7F
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            continue;
        clean.append(ch);
    }
    return clean.trimmed();
}

} // namespace vellix
