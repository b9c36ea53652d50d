// SPDX-License-Identifier: GPL-3.0-or-later
#include "save_target.h"

namespace vellix {

SaveTarget saveTargetFor(const QString& typedName, TextFormat typeFormat, const QString& typeExtension)
{
    // The extension is what follows the last dot of the file's own name, not of a folder.
    const qsizetype slash = typedName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = typedName.lastIndexOf(QLatin1Char('.'));
    const bool hasDot = dot > slash;
    const QString extension = hasDot ? typedName.mid(dot + 1) : QString();

    if (extension.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
        return {typedName, TextFormat::Rich};
    if (extension.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return {typedName, TextFormat::Plain};
    if (extension.isEmpty()) {
        // "brief" and "brief." alike: the type showing names the file.
        QString name = hasDot ? typedName.left(dot) : typedName;
        if (!typeExtension.isEmpty())
            name += QLatin1Char('.') + typeExtension;
        return {name, typeFormat};
    }
    return {typedName, TextFormat::Plain};
}

} // namespace vellix
