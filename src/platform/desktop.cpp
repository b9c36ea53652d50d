// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vellix {

namespace {

class QtDesktop final : public Desktop {
public:
    bool open(const QString& expression) override
    {
        // An existing file opens as a file; anything else is taken as an address the user
        // typed ("www.example.org" becomes http://www.example.org).
        const QString trimmed = expression.trimmed();
        if (trimmed.isEmpty())
            return false;
        QUrl url;
        if (QFileInfo::exists(trimmed))
            url = QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
        else
            url = QUrl::fromUserInput(trimmed);
        if (!url.isValid())
            return false;
        return QDesktopServices::openUrl(url);
    }
};

Desktop* current = nullptr;

} // namespace

Desktop& desktop()
{
    static QtDesktop qtDesktop;
    return current ? *current : qtDesktop;
}

void setDesktop(Desktop* desktop)
{
    current = desktop;
}

} // namespace vellix
