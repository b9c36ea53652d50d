/*
 * Keeps a dialog's title and filter on a named QObject, so that a translation table can reach them
 * as properties, and turns the pipe-separated filter into Qt name filters.
 */
#include "file_dialog_texts.h"

namespace vellix {

FileDialogTexts::FileDialogTexts(const QString& name, const QString& title, const QString& filter,
                                 QObject* parent)
    : QObject(parent), title_(title), filter_(filter)
{
    setObjectName(name);
}

QStringList FileDialogTexts::toNameFilters(const QString& filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // An entry without its pattern part filters by its description.
        QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : description;
        // Example: "Text|*.txt;*.log" gives the patterns "*.txt *.log" and the entry "Text (*.txt
        // *.log)"; an empty description takes the patterns as its text.
        patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        if (patterns.isEmpty())
            continue;
        result.append(QStringLiteral("%1 (%2)").arg(description.isEmpty() ? patterns : description, patterns));
    }
    return result;
}

} // namespace vellix
