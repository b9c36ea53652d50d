// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line program's own texts (table "Vellix_Cli") in the interface language, which
// it takes from the environment: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that
// names one of the program's five languages, English otherwise.

#include <QString>

namespace vellix::cli {

// 0 German, 1 English, 2 French, 3 Spanish, 4 Italian, from the environment's variables.
int languageFromEnvironment();

// A text of the table, "\n" in it standing for a line break; the key when the table lacks it.
QString cliText(const QString& key);
inline QString cliText(const char* key) { return cliText(QString::fromLatin1(key)); }

} // namespace vellix::cli
