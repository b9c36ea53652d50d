// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_texts.h"

#include "language/global_language.h"
#include "language/translation_table.h"

#include <QStringList>
#include <QtGlobal>

namespace vellix::cli {

namespace {

const TranslationTable& table()
{
    // Loaded once, on the first call, and kept for the program's run. A table that fails to load
    // is warned about and replaced by an empty one, so every cliText call then returns its key.
    static const TranslationTable loaded = [] {
        QString error;
        auto t = builtInTable(QStringLiteral("Vellix_Cli"), &error);
        if (!t)
            qWarning("%s", qPrintable(error));
        return t.value_or(TranslationTable{});
    }();
    return loaded;
}

int languageOfLocaleName(const QString& name)
{
    // The index in this array is the language number: 0 German through 4 Italian.
    static const char* const codes[] = {"de", "en", "fr", "es", "it"};
    const QString lower = name.trimmed().toLower();
    for (int i = 0; i < 5; ++i) {
        const QLatin1String code(codes[i]);
        // Accepts the bare code or the code followed by a territory, codeset or modifier. For
        // example, "fr_CA.UTF-8" lowers to "fr_ca.utf-8", starts with "fr_" and gives 2; "french"
        // matches nothing and gives -1.
        if (lower == code || lower.startsWith(code + QLatin1Char('_'))
            || lower.startsWith(code + QLatin1Char('.')) || lower.startsWith(code + QLatin1Char('@')))
            return i;
    }
    return -1;
}

} // namespace

int languageFromEnvironment()
{
    // LANGUAGE is a list of preferences; it counts only where a locale is set at all, as
    // gettext has it.
    const QString all = qEnvironmentVariable("LC_ALL");
    const QString messages = qEnvironmentVariable("LC_MESSAGES");
    const QString lang = qEnvironmentVariable("LANG");
    // The first non-empty value wins, in the order LC_ALL, LC_MESSAGES, LANG.
    const QString locale = !all.isEmpty() ? all : !messages.isEmpty() ? messages : lang;
    if (!locale.isEmpty() && locale != QLatin1String("C") && locale != QLatin1String("POSIX")) {
        // The colon-separated LANGUAGE entries are tried in order, and the first known language
        // wins. If none is known, the locale itself decides.
        for (const QString& preferred : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const int language = languageOfLocaleName(preferred);
            if (language >= 0)
                return language;
        }
    }
    const int language = languageOfLocaleName(locale);
    // An unset, "C", "POSIX" or unknown locale yields 1, English.
    return language >= 0 ? language : 1;
}

QString cliText(const QString& key)
{
    const TranslationTable& t = table();
    int language = globalLanguage();
    // A language beyond the table's columns falls back to English.
    if (language >= t.languages)
        language = 1;
    // Entries lie one after another, each entrySize() words long, the key first and then one text
    // per language. A trailing incomplete entry is never read.
    for (qsizetype i = 0; i + t.entrySize() <= t.words.size(); i += t.entrySize()) {
        if (t.words.at(i) == key) {
            QString text = t.words.at(i + 1 + language);
            // The table holds a backslash and an "n" as two characters; they become a real line
            // break here.
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            return text;
        }
    }
    return key;
}

} // namespace vellix::cli
