// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_folder.h"

#include "language/messages.h"
#include "platform/error.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace vellix {

QString normaliseDataFolder(const QString& typed)
{
    QString folder = typed;
    // Slashes are fixed first, so "~\docs" also becomes the home folder plus "/docs".
    folder.replace(u'\\', u'/');
    // Only "~" alone or followed by a slash; "~name" stays as typed.
    if (folder == u'~' || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    // Empty stays empty (the current folder); "/data" becomes "/data/".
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
    // Made absolute, so an empty data folder still yields a real parent folder for the probe.
    const QString target = QFileInfo(automaticSavePath(dataFolder)).absoluteFilePath();
    const QByteArray name = QFile::encodeName(target);
    const QFileInfo info(target);
    // A folder in the file's place can never be written over.
    if (info.isDir())
        return fileErrorMessage(FileOperation::Save, target, EISDIR);
    // An existing file must itself be writable; a missing one only needs the folder check below.
    if (info.exists() && ::access(name.constData(), W_OK) != 0)
        return fileErrorMessage(FileOperation::Save, target, errno);
    // The save writes a new file beside the target and renames it: the folder must take one.
    QByteArray probe = QFile::encodeName(info.absolutePath()) + "/.LastTXT-XXXXXX";
    // mkostemp replaces XXXXXX by a unique name and creates the file exclusively, so no existing
    // file is touched.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return fileErrorMessage(FileOperation::Save, target, errno);
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

DataFolderCheckResult checkDataFolder(QWidget* parent, const QString& dataFolder, const DataFolderCheckIo& io)
{
    QString failure;
    // Both callbacks set and text present; otherwise nothing is written and only the probe runs.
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
        // An exception with an empty message still fails, with a generic save message and no error
        // code.
        if (failed && failure.isEmpty())
            failure = fileErrorMessage(FileOperation::Save, automaticSavePath(dataFolder), 0);
    } else {
        failure = probeAutomaticSave(dataFolder);
    }
    if (failure.isEmpty())
        return {};

    prompts().beep();
    // On Cancel the failure goes back to the caller to show.
    if (!prompts().question(parent, io.newFolderQuestion, QStringLiteral("Vellix")))
        return {DataFolderCheckResult::Cancelled, failure};
    // Whole path at once: a folder whose parent is missing as well is what the user asked for.
    QDir().mkpath(dataFolder.isEmpty() ? QStringLiteral(".") : dataFolder);
    return {DataFolderCheckResult::Created, {}};
}

} // namespace vellix
