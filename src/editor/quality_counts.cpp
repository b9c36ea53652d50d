// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality_counts.h"

#include "scan_quality.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

namespace vellix {

QualityCounts countQualities(const QTextDocument& document)
{
    QualityCounts counts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment has one format, so its whole length falls into one class; any value
            // outside 0..3 counts as unrated.
            const int quality = scanQuality(fragment.charFormat());
            if (quality >= 0 && quality <= 3)
                counts.perClass[quality] += fragment.length();
            else
                counts.unrated += fragment.length();
        }
    }
    return counts;
}

QString countWithShare(int count, int total, int language)
{
    static const QLocale::Language languages[] = {QLocale::German, QLocale::English, QLocale::French,
                                                  QLocale::Spanish, QLocale::Italian};
    // Indices 0 to 4 pick German, English, French, Spanish and Italian; any other index falls back
    // to English.
    const QLocale locale(language >= 0 && language < 5 ? languages[language] : QLocale::English);
    // An empty text gives 0.0 instead of dividing by zero; 1 of 3 characters gives 33.3, written
    // "33,3" in German.
    const double share = total > 0 ? 100.0 * count / total : 0.0;
    return QStringLiteral("%1 (%2 %)").arg(count).arg(locale.toString(share, 'f', 1));
}

} // namespace vellix
