// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/personal_word_list.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>

namespace vellix {

QString PersonalWordList::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vellix/words.txt");
}

PersonalWordList::PersonalWordList(QString path) : path_(std::move(path))
{
    load();
}

void PersonalWordList::load()
{
    // Clearing first means a failed open leaves an empty list rather than the old one; trimmed()
    // also drops the '\r' of Windows line ends, and blank lines are skipped.
    words_.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words_.insert(word);
    }
}

int PersonalWordList::add(const QString& word)
{
    const QString clean = word.trimmed();
    // An empty, multi-line or already known word returns 0, the same as a successful add, and the
    // file is not touched.
    if (clean.isEmpty() || clean.contains(u'\n') || words_.contains(clean))
        return 0;
    // errno may be zero after a failed mkpath, so EACCES is returned then and the caller still
    // sees a failure.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return errno ? errno : EACCES;
    QStringList sorted(words_.begin(), words_.end());
    sorted << clean;
    std::sort(sorted.begin(), sorted.end());
    const int error = writeFileAtomically(path_, (sorted.join(u'\n') + u'\n').toUtf8());
    if (error == 0)
        words_.insert(clean);
    return error;
}

} // namespace vellix
