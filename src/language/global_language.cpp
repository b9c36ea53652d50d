// SPDX-License-Identifier: GPL-3.0-or-later
#include "global_language.h"

#include <atomic>

namespace vellix {

namespace {
// Read by the link's thread while the user-interface thread may switch it.
std::atomic<quint8> current{0};
} // namespace

quint8 globalLanguage()
{
    return current.load(std::memory_order_relaxed);
}

void setGlobalLanguageIndex(quint8 language)
{
    current.store(language, std::memory_order_relaxed);
}

} // namespace vellix
