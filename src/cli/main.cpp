// SPDX-License-Identifier: GPL-3.0-or-later
// vellix-cli: fetch, erase, read the status of and configure the VELLIX pen from a terminal.
#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "language/global_language.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellix"));
    vellix::setGlobalLanguageIndex(static_cast<quint8>(vellix::cli::languageFromEnvironment()));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return vellix::cli::runCli(arguments);
}
