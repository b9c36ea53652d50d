// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of vellix-cli: reads the settings file, applies the options over it, runs the
// command over the pen link in the event loop, and words the outcome. Exit codes: 0 done,
// 1 the pen reported a failure or did not answer (or the output could not be written),
// 2 wrong usage, 3 the port could not be opened, 130 interrupted.

#include <QStringList>

namespace vellix::cli {

enum ExitCode { Done = 0, PenFailed = 1, Usage = 2, PortFailed = 3, Interrupted = 130 };

// Runs the command line (without the program name); a QCoreApplication must exist.
int runCli(const QStringList& arguments);

} // namespace vellix::cli
