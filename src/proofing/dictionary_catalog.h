// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spelling dictionaries the program offers and where they are installed.

#include <QString>
#include <QStringList>

namespace vellix {

struct DictionaryEntry {
    QString code;  // "de_DE"
    QString base;  // path without .aff/.dic; empty when not installed
    QString name;  // the language in its own words, e.g. "Deutsch (Deutschland)"
};

class DictionaryCatalog {
public:
    // The program's dictionaries, in the order of the program's languages (English twice).
    static const QStringList& offeredCodes();
    // The folders searched, first hit wins: the user's data folder, then the system's.
    static QStringList searchFolders();
    // Every offered dictionary with its installed place (empty base when missing).
    static QList<DictionaryEntry> entries();
    static QString baseOf(const QString& code);
    // The dictionary for a language index (0 German .. 4 Italian); empty outside 0..4.
    static QString codeForLanguage(int languageIndex);
};

} // namespace vellix
