// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_folder.h"

#include "platform/error.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <exception>

namespace vellix {

QString normaliseDataFolder(const QString& typed)
{
    QString folder = typed;
    folder.replace(u'\\', u'/');
    if (folder == u'~' || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString automaticSavePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("LastTXT.rtf");
}

QString probeAutomaticSave(const QString& dataFolder)
{
    const QString target = automaticSavePath(dataFolder);
    const QFileInfo info(target);
    const QString cannot = QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
    if (info.isDir())
        return cannot + QStringLiteral("It is a folder.");
    if (info.exists() && !info.isWritable())
        return cannot + QStringLiteral("Permission denied");
    const QString folder = dataFolder.isEmpty() ? QDir::currentPath() : dataFolder;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".LastTXT-XXXXXX")));
    if (!probe.open())
        return cannot + probe.errorString();
    return {};
}

DataFolderCheckResult checkDataFolder(QWidget* parent, const QString& dataFolder, const DataFolderCheckIo& io)
{
    QString failure;
    if (io.writeAutomaticSave && io.textWindowHasText && io.textWindowHasText()) {
        bool failed = false;
        try {
            io.writeAutomaticSave(automaticSavePath(dataFolder));
        } catch (const Error& e) {
            failed = true;
            failure = e.message();
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromLocal8Bit(e.what());
        }
        if (failed && failure.isEmpty())
            failure = QStringLiteral("Cannot create file \"%1\".").arg(automaticSavePath(dataFolder));
    } else {
        failure = probeAutomaticSave(dataFolder);
    }
    if (failure.isEmpty())
        return {};

    prompts().beep();
    if (!prompts().question(parent, io.newFolderQuestion, QStringLiteral("Vellix")))
        return {DataFolderCheckResult::Cancelled, failure};
    // Whole path at once: a folder whose parent is missing as well is what the user asked for.
    QDir().mkpath(dataFolder.isEmpty() ? QStringLiteral(".") : dataFolder);
    return {DataFolderCheckResult::Created, {}};
}

} // namespace vellix
