// SPDX-License-Identifier: GPL-3.0-or-later
#include "common_file_dialog.h"

#include <QDir>
#include <QFileInfo>

namespace vellix {

CommonFileDialog::CommonFileDialog(Kind kind, const QString& name, QObject* parent)
    : QObject(parent), kind_(kind)
{
    setObjectName(name);
}

QStringList CommonFileDialog::nameFilters() const
{
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");  // every file, also those without a dot
        }
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QString CommonFileDialog::filterExtension(int index) const
{
    const QStringList parts = filter_.split(QLatin1Char('|'));
    const qsizetype at = (index - 1) * 2 + 1;
    if (index < 1 || at >= parts.size())
        return {};
    const QString pattern = parts.at(at).split(QLatin1Char(';')).constFirst().trimmed();
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString ext = pattern.mid(2);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ? QString() : ext;
}

bool CommonFileDialog::execute(QWidget* parent)
{
    FileDialogRequest request;
    request.title = title_;
    request.filters = nameFilters();
    request.filterIndex = filterIndex_;
    // A name chosen before brings the dialog back to its folder; the first time it opens in
    // the data folder.
    if (!fileName_.isEmpty()) {
        request.fileName = fileName_;
        request.directory = QFileInfo(fileName_).absolutePath();
    } else {
        request.directory = initialDir_.isEmpty() ? QDir::currentPath() : initialDir_;
    }
    // A name typed without a dot gets the extension of the type showing, and none under
    // "every file", so that such a name finds the file exactly as typed.
    for (int i = 1; i <= request.filters.size(); ++i)
        request.filterSuffixes.append(filterExtension(i));
    request.typeChanged = [this](int index) { emit typeChange(index); };
    // The program asks its own overwrite question.
    request.confirmOverwrite = false;

    const FileDialogResult result = kind_ == Kind::Open ? prompts().openFile(parent, request)
                                                        : prompts().saveFile(parent, request);
    if (!result.accepted || result.fileName.isEmpty())
        return false;
    fileName_ = result.fileName;
    filterIndex_ = result.filterIndex;
    return true;
}

} // namespace vellix
