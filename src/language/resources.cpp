// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerLanguageResources()
{
    Q_INIT_RESOURCE(language);
}

namespace vellix {

void initLanguageResources()
{
    static const bool done = (registerLanguageResources(), true);
    Q_UNUSED(done);
}

} // namespace vellix
