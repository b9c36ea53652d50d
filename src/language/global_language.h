// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface language in force for the whole program (0 German .. 4 Italian). The
// translation components switch it; the message lookup reads it. It lives apart from the
// components so that code without windows (the pen link core) speaks the same language.

#include <QtGlobal>

namespace vellix {

quint8 globalLanguage();
void setGlobalLanguageIndex(quint8 language);

} // namespace vellix
