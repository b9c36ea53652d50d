// SPDX-License-Identifier: GPL-3.0-or-later
// vellix-cli: fetch, erase, read the status of and configure the VELLIX pen from a terminal.
#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "language/global_language.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Qt's own event dispatcher rather than a GLib main loop: a terminal program integrates
    // with no desktop, and the link's millisecond timers wake it more cheaply so.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellix"));
    vellix::setGlobalLanguageIndex(static_cast<quint8>(vellix::cli::languageFromEnvironment()));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return vellix::cli::runCli(arguments);
}
