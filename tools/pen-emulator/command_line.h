// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of vellix-pen-emulator.

#include "pen-emulator/pen_emulator.h"
#include "pen-emulator/scenario.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vellix::emulator {

struct CommandLine {
    QString scenarioPath;            // empty: an empty pen with the default status
    EmulatorOptions options;
    QStringList faults;              // as given to --fault
    std::optional<int> latencyMs;
    std::optional<int> firstBlockMs;
    std::optional<int> eraseMs;
    std::optional<quint64> seed;
    bool paced = false;
    bool help = false;
};

// Raises vellix::Error with a message fit for the user on a bad command line.
CommandLine parseCommandLine(const QStringList& arguments);   // without the program name

// The scenario with the command line's settings and faults laid over it.
Scenario applyCommandLine(Scenario scenario, const CommandLine& line);

QString usageText();

} // namespace vellix::emulator
