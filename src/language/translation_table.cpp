// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation_table.h"
#include "resources.h"

#include <QFile>

namespace vellix {

// The order of these codes is the column order of every table: the code at index k names the text
// at position k + 1 of each entry. A table with "languages = 3" uses only the first three, so it
// gives de, en and fr.
const QStringList& tableLanguageCodes()
{
    static const QStringList codes = {QStringLiteral("de"), QStringLiteral("en"),
                                      QStringLiteral("fr"), QStringLiteral("es"),
                                      QStringLiteral("it")};
    return codes;
}

// builtInTable looks each of these names up in lower case, so "T_Main" is read from the resource
// t_main.lang.
const QStringList& builtInTableWindows()
{
    static const QStringList windows = {
        QStringLiteral("T_Main"),   QStringLiteral("T_Einstellungen"), QStringLiteral("T_Info"),
        QStringLiteral("T_Konfig"), QStringLiteral("T_Suchen"),        QStringLiteral("T_RS232"),
        QStringLiteral("T_tabelle"), QStringLiteral("T_Doctor"), QStringLiteral("T_Archiv")};
    return windows;
}

namespace {

// "name = value" with the value rules of the file format; false when there is no "=".
bool splitAssignment(const QString& line, QString& name, QString& value)
{
    // Only the first "=" splits the line, so a value may contain "=" itself: "en = a=b" gives the
    // name "en" and the value "a=b".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    name = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    // Quotes come off only when the value has at least two characters and starts and ends with
    // one. A lone `"` stays as it is, `""` becomes empty, and quotes inside the value are kept.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return true;
}

// Always returns false, so a caller can fail with `return fail(...)` in one step. The message is
// written only when the caller passed somewhere to put it.
bool fail(QString* error, int line, const QString& message)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(line).arg(message);
    return false;
}

// The same shortcut for functions that return an optional: std::nullopt converts to an empty
// optional of any type.
std::nullopt_t refuse(QString* error, int line, const QString& message)
{
    fail(error, line, message);
    return std::nullopt;
}

// Repeated "window" lines overwrite one another, while "charset" and "donot" lines add to their
// lists in file order. Any other name is refused.
bool readHeader(TranslationTable& table, const QString& name, const QString& value, int line,
                QString* error)
{
    if (name == QLatin1String("window")) {
        table.window = value;
    } else if (name == QLatin1String("languages")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // The count is bounded by the list of codes so that every column has a code. With five
        // codes, "0", "6" or "five" are refused.
        if (!ok || n < 1 || n > tableLanguageCodes().size())
            return fail(error, line, QStringLiteral("languages must be 1 to %1").arg(tableLanguageCodes().size()));
        table.languages = n;
    } else if (name == QLatin1String("charset")) {
        table.charSets.append(value);
    } else if (name == QLatin1String("donot")) {
        table.doNot.append(value);
    } else {
        return fail(error, line, QStringLiteral("unknown setting \"%1\"").arg(name));
    }
    return true;
}

} // namespace

// Lines are read in order with at most one block open. A block is checked and appended to words
// when the next key opens or the text ends. The first problem stops the parse, and its message
// names the line number, counted from 1.
std::optional<TranslationTable> parseTranslationTable(const QString& text, QString* error)
{
    TranslationTable table;
    QStringList entry;            // the block being read: key, then texts by column
    QList<bool> given;            // which columns the block has given
    int entryLine = 0;

    // An empty entry means no block is open yet. Only the first `languages` columns are checked,
    // which is the size of `given` for the block.
    const auto finishEntry = [&]() -> bool {
        if (entry.isEmpty())
            return true;
        for (int k = 0; k < table.languages; ++k)
            if (!given.at(k))
                return fail(error, entryLine, QStringLiteral("entry [%1] lacks the language %2")
                                                  .arg(entry.constFirst(), tableLanguageCodes().at(k)));
        // Each block appends exactly languages + 1 strings, so words stays a multiple of
        // entrySize() and entryCount() divides without a remainder.
        table.words.append(entry);
        entry.clear();
        return true;
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const int number = index + 1;
        QString line = lines.at(index);
        // Splitting on "\n" leaves the "\r" of CRLF files at the end of each line; it is removed
        // here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Comments are recognised on the trimmed line, so an indented "#" also starts one. A "#"
        // after a value, however, belongs to the value.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;

        if (trimmed.startsWith(QLatin1Char('['))) {
            // The key runs to the last "]", so "[a]b]" gives the key "a]b" and "[]" gives an empty
            // key. A result below 1 can only mean that there is no "]".
            const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
            if (close < 1)
                return refuse(error, number, QStringLiteral("key without \"]\""));
            // The count must be known to size the block. It cannot change later, because header
            // lines are read only while no block is open.
            if (table.languages == 0)
                return refuse(error, number, QStringLiteral("\"languages\" must come before the first entry"));
            if (!finishEntry())
                return std::nullopt;
            // Slot 0 holds the key and slot column + 1 holds the text of each language; every text
            // starts empty until its line is read.
            entry = QStringList(table.languages + 1);
            entry[0] = trimmed.mid(1, close - 1);
            given = QList<bool>(table.languages, false);
            entryLine = number;
            continue;
        }

        QString name;
        QString value;
        if (!splitAssignment(line, name, value))
            return refuse(error, number, QStringLiteral("expected \"name = value\" or \"[key]\""));

        // Once the first block opens, entry is never empty again. A header line such as "window =
        // x" after it is therefore refused as an unknown language.
        if (entry.isEmpty()) {
            if (!readHeader(table, name, value, number, error))
                return std::nullopt;
            continue;
        }
        const qsizetype column = tableLanguageCodes().indexOf(name);
        // A code beyond the table's count is refused like an unknown name: with "languages = 2", a
        // line "fr = ..." fails.
        if (column < 0 || column >= table.languages)
            return refuse(error, number, QStringLiteral("unknown language \"%1\"").arg(name));
        if (given.at(column))
            return refuse(error, number, QStringLiteral("language \"%1\" given twice").arg(name));
        given[column] = true;
        entry[column + 1] = value;
    }
    // The last block has no following key to close it, so it is checked here.
    if (!finishEntry())
        return std::nullopt;
    if (table.languages == 0)
        return refuse(error, 1, QStringLiteral("no \"languages\" setting"));
    return table;
}

// initLanguageResources() runs before every lookup. A missing resource gives "no translation table
// for <window>", and a parse failure is prefixed with the resource's file name.
std::optional<TranslationTable> builtInTable(const QString& window, QString* error)
{
    initLanguageResources();
    QFile file(QStringLiteral(":/vellix/language/tables/%1.lang").arg(window.toLower()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no translation table for %1").arg(window);
        return std::nullopt;
    }
    QString parseError;
    // The file is decoded as UTF-8 before parsing.
    auto table = parseTranslationTable(QString::fromUtf8(file.readAll()), &parseError);
    if (!table) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file.fileName(), parseError);
        return std::nullopt;
    }
    return table;
}

} // namespace vellix
