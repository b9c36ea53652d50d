// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_title.h"
#include "prompts.h"

namespace vellix {

// The function-local static is built on the first call and is the one title object for the rest of
// the program.
ApplicationTitle& ApplicationTitle::instance()
{
    static ApplicationTitle title;
    return title;
}

void ApplicationTitle::setTitle(const QString& title)
{
    // Setting the title it already has emits nothing, so listeners react only to a real change.
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged(title_);
}

QString applicationTitle()
{
    return ApplicationTitle::instance().title();
}

void setApplicationTitle(const QString& title)
{
    ApplicationTitle::instance().setTitle(title);
}

} // namespace vellix
