// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include "platform/error.h"

namespace vellix::emulator {

QString usageText()
{
    return QStringLiteral(
        "Usage: vellix-pen-emulator [options] [SCENARIO]\n"
        "Plays the VELLIX pen on a pseudo-terminal and prints the device the program should open.\n"
        "Without SCENARIO the pen is empty. The scenario format is described in the README.\n"
        "\n"
        "  --link PATH       also place a symbolic link to the device at PATH\n"
        "  --log FILE        log every byte and what the pen does to FILE (default: standard error)\n"
        "  --quiet           no log on standard error\n"
        "  --paced           send at the line speed, 11 bits per byte\n"
        "  --latency MS      wait before every answer\n"
        "  --first-block MS  wait between the fetch command and the first block\n"
        "  --erase-time MS   time an erase takes before its 0x83\n"
        "  --fault TEXT      add a fault written like a scenario fault line, e.g. \"bad-check block=2\"\n"
        "  --seed N          seed of the random faults\n"
        "  --strict-line     lose bytes while the program's line speed differs from the pen's\n"
        "  --save FILE       keep the pen memory in FILE, rewritten after every change\n"
        "  -h, --help        this text\n");
}

namespace {

int milliseconds(const QString& option, const QString& value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    // Accepts 0 to 600000, that is up to ten minutes; text that is not a whole number fails toInt
    // and is refused like a negative value.
    if (!ok || v < 0 || v > 600000)
        throw Error(QStringLiteral("%1 needs a number of milliseconds from 0 to 600000, not '%2'").arg(option, value));
    return v;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // Logging to standard error is on unless --log or --quiet turns it off, and nothing turns it
    // back on, so the order of the options does not matter; with --log the log goes only to the
    // file.
    line.options.logToStderr = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Hands back the argument after the option and moves i past it, so the loop never reads a
        // value as an option or scenario; an option given last, such as a lone "--latency", raises
        // an error instead.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Error(QStringLiteral("%1 needs a value").arg(a));
            return arguments[++i];
        };
        if (a == u"-h" || a == u"--help") {
            line.help = true;
        } else if (a == u"--link") {
            line.options.linkPath = value();
        } else if (a == u"--log") {
            line.options.logPath = value();
            line.options.logToStderr = false;
        } else if (a == u"--quiet") {
            line.options.logToStderr = false;
        } else if (a == u"--paced") {
            line.paced = true;
        } else if (a == u"--latency") {
            line.latencyMs = milliseconds(a, value());
        } else if (a == u"--first-block") {
            line.firstBlockMs = milliseconds(a, value());
        } else if (a == u"--erase-time") {
            line.eraseMs = milliseconds(a, value());
        } else if (a == u"--fault") {
            const QString text = value();
            // Parsed here only to refuse a bad fault before the emulator starts; the text is kept
            // and parsed again when applyCommandLine adds it to the scenario.
            parseFault(text); // refuse a bad one now, with its own message
            line.faults << text;
        } else if (a == u"--seed") {
            const QString v = value();
            bool ok = false;
            // Base 0 reads a 0x prefix as hexadecimal and a leading 0 as octal, so "0x10" and "16"
            // give the same seed.
            line.seed = v.toULongLong(&ok, 0);
            if (!ok)
                throw Error(QStringLiteral("--seed needs a whole number, not '%1'").arg(v));
        } else if (a == u"--strict-line") {
            line.options.strictLine = true;
        } else if (a == u"--save") {
            line.options.savePath = value();
        } else if (a.startsWith(u'-') && a.size() > 1) {
            throw Error(QStringLiteral("unknown option %1").arg(a));
        } else if (line.scenarioPath.isEmpty()) {
            line.scenarioPath = a;
        } else {
            throw Error(QStringLiteral("one scenario only: %1 and %2").arg(line.scenarioPath, a));
        }
    }
    return line;
}

// Each setting replaces the scenario's only when given, so "--latency 0" still sets zero latency;
// --paced can only turn pacing on, and --fault faults come after the scenario's own.
Scenario applyCommandLine(Scenario scenario, const CommandLine& line)
{
    if (line.latencyMs)
        scenario.timing.latencyMs = *line.latencyMs;
    if (line.firstBlockMs)
        scenario.timing.firstBlockMs = *line.firstBlockMs;
    if (line.eraseMs)
        scenario.timing.eraseMs = *line.eraseMs;
    if (line.paced)
        scenario.timing.paced = true;
    if (line.seed)
        scenario.faults.seed = *line.seed;
    for (const QString& text : line.faults)
        scenario.faults.faults.push_back(parseFault(text));
    return scenario;
}

} // namespace vellix::emulator
