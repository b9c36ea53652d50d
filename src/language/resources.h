// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables and help documents are compiled into the static language library; a static
// library's resources must be registered explicitly before the first lookup.

namespace vellix {
void initLanguageResources();
} // namespace vellix
