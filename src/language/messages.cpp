// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/messages.h"

#include "language/global_language.h"
#include "language/translation_table.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace vellix {

namespace {

// The table is built on the first call and kept for the life of the process. A table that fails to
// load is reported once and replaced by an empty one, so every later lookup returns the key
// itself.
const TranslationTable& messageTable()
{
    static const TranslationTable table = [] {
        QString error;
        auto loaded = builtInTable(QStringLiteral("Messages"), &error);
        if (!loaded)
            qWarning("%s", qPrintable(error));
        return loaded.value_or(TranslationTable{});
    }();
    return table;
}

// Maps each operation to the key of its message pattern, whose %1 takes the path and %2 the reason
// in fileErrorMessage. A value outside the enumeration gets the save pattern.
QString messageKey(FileOperation operation)
{
    switch (operation) {
    case FileOperation::Open: return QStringLiteral("@fileOpen");
    case FileOperation::Load: return QStringLiteral("@fileLoad");
    case FileOperation::Save: return QStringLiteral("@fileSave");
    case FileOperation::Settings: return QStringLiteral("@settingsWrite");
    }
    return QStringLiteral("@fileSave");
}

} // namespace

QString messageText(const QString& key)
{
    const TranslationTable& table = messageTable();
    int language = globalLanguage();
    // A language index the table lacks falls back to the first text column; e.g. index 3 with a
    // two-language table reads the text right after the key.
    if (language >= table.languages)
        language = 0;
    // Entries are entrySize() strings wide, the key at i and the texts from i + 1 on; a trailing
    // incomplete entry is never read.
    for (qsizetype i = 0; i + table.entrySize() <= table.words.size(); i += table.entrySize()) {
        if (table.words.at(i) == key)
            return table.words.at(i + 1 + language);
    }
    return key;
}

QString fileErrorReason(int code)
{
    // Error number 0 means no cause was recorded. EACCES and EPERM share one text, as do ENOENT
    // and ENOTDIR.
    switch (code) {
    case 0: return messageText(QStringLiteral("@errUnknown"));
    case ENOSPC: return messageText(QStringLiteral("@errNoSpace"));
    case EDQUOT: return messageText(QStringLiteral("@errQuota"));
    case EROFS: return messageText(QStringLiteral("@errReadOnly"));
    case EACCES:
    case EPERM: return messageText(QStringLiteral("@errPermission"));
    case EIO: return messageText(QStringLiteral("@errIo"));
    case ENOENT:
    case ENOTDIR: return messageText(QStringLiteral("@errNotFound"));
    case EISDIR: return messageText(QStringLiteral("@errIsFolder"));
    case EFBIG: return messageText(QStringLiteral("@errTooLarge"));
    // Any other number gets the description from std::strerror rather than a text from the table.
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}

QString fileErrorMessage(FileOperation operation, const QString& path, int code)
{
    // The path is shown with the platform's own separators, e.g. backslashes on Windows.
    return messageText(messageKey(operation)).arg(QDir::toNativeSeparators(path), fileErrorReason(code));
}

FileError fileError(FileOperation operation, const QString& path, int code)
{
    return FileError(operation, path, code, fileErrorMessage(operation, path, code));
}

} // namespace vellix
