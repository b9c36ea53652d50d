// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character formats of fetched text: the fetch's base format (its font, bold and italic)
// with the colour, size and scan quality of each character. A fetch uses only a handful of
// combinations, so each is made once and then taken from the cache.

#include "link/text_block.h"

#include <QColor>
#include <QHash>
#include <QTextCharFormat>

namespace vellix {

// A colour the settings store as 0x00BBGGRR.
QColor colorOfColorRef(ColorRef value);

class FetchedFormats {
public:
    // A fetch begins with this format; what was made for the one before is forgotten.
    void setBase(const QTextCharFormat& base);
    QTextCharFormat formatFor(const CharAttributes& attributes);

private:
    QTextCharFormat base_;
    QHash<quint64, QTextCharFormat> formats_;
};

} // namespace vellix
