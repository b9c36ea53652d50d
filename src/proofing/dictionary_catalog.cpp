// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/dictionary_catalog.h"

#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace vellix {

const QStringList& DictionaryCatalog::offeredCodes()
{
    // Both English dictionaries are offered, though codeForLanguage maps its English index to
    // en_US only.
    static const QStringList codes{"de_DE", "en_US", "en_GB", "fr_FR", "es_ES", "it_IT"};
    return codes;
}

QStringList DictionaryCatalog::searchFolders()
{
    QStringList folders;
    // User data folders come first, each with a hunspell subfolder, then the system folder.
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/hunspell");
    folders << QStringLiteral("/usr/share/hunspell");
    // removeDuplicates keeps first occurrences, so the search order survives.
    folders.removeDuplicates();
    return folders;
}

QString DictionaryCatalog::baseOf(const QString& code)
{
    // Debian names the French dictionary "fr" and links the regional names to it.
    QStringList names{code};
    // For "fr_FR" the names tried are "fr_FR" then "fr"; a two-letter code is tried alone.
    if (code.size() > 2)
        names << code.left(2);
    // Folders form the outer loop, so "fr" in an earlier folder beats "fr_FR" in a later one.
    for (const QString& folder : searchFolders())
        for (const QString& name : names) {
            const QString base = folder + u'/' + name;
            if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
                QFileInfo::exists(base + QStringLiteral(".dic")))
                return base;
        }
    return {};
}

QList<DictionaryEntry> DictionaryCatalog::entries()
{
    QList<DictionaryEntry> list;
    for (const QString& code : offeredCodes()) {
        const QLocale locale(code);
        QString name = locale.nativeLanguageName();
        // Native names may begin in lower case, e.g. "français" becomes "Français".
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        name += QStringLiteral(" (") + locale.nativeTerritoryName() + u')';
        list.push_back({code, baseOf(code), name});
    }
    return list;
}

QString DictionaryCatalog::codeForLanguage(int languageIndex)
{
    static const QStringList byLanguage{"de_DE", "en_US", "fr_FR", "es_ES", "it_IT"};
    // Index 1 gives en_US; no index reaches en_GB.
    return languageIndex >= 0 && languageIndex < byLanguage.size() ? byLanguage[languageIndex]
                                                                    : QString();
}

} // namespace vellix
