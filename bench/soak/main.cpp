// SPDX-License-Identifier: GPL-3.0-or-later
// vellix-soak: the pen link under faults, run after run, in real time.
#include "soak_runner.h"

#include "platform/error.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>

namespace {

// Holds the handler that was installed before, so that quietHandler passes every other message on
// to it.
QtMessageHandler qtHandler = nullptr;

// The offscreen platform says at every dialog that it keeps no window sizes; that says
// nothing about the soak.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Only messages that contain this text are dropped; everything else goes on to the previous
    // handler unchanged.
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    qtHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before the QApplication exists, so messages from its construction are filtered
    // too.
    qtHandler = qInstallMessageHandler(quietHandler);
    // Nothing is ever shown: run without a display unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while the QApplication is built, so QT_QPA_PLATFORM has to be set
    // before this line to take effect.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellix-soak"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs fetches, erases and configuration exchanges between the pen link and the pen "
        "emulator on a pseudo-terminal, with faults drawn from a seed, and checks what every "
        "command leaves behind. Run N uses seed S+N-1, so --seed N --runs 1 repeats one run."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Number of runs (1000)."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the first run (1)."), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption seeds(QStringLiteral("seeds"), QStringLiteral("Only these runs: seeds separated by commas (instead of --runs and --seed)."), QStringLiteral("LIST"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("A line per run, and full details of every violation."));
    parser.addOptions({runs, seed, seeds, verbose});
    // process() prints help and exits on --help, and ends the program on an unknown option.
    parser.process(app);

    bool runsOk = false;
    bool seedOk = false;
    vellix::soak::SoakOptions options;
    options.runs = parser.value(runs).toInt(&runsOk);
    options.seed = parser.value(seed).toULongLong(&seedOk);
    options.verbose = parser.isSet(verbose);
    // Exit code 2 marks a usage or setup error, 1 a run that ended with violations, and 0 a pass.
    if (!runsOk || options.runs < 1 || !seedOk) {
        std::fprintf(stderr, "vellix-soak: --runs takes a number from 1 on, --seed a number from 0 on\n");
        return 2;
    }
    if (parser.isSet(seeds)) {
        // Empty items are skipped, and blanks around a number are trimmed, so "3, 7,,9" gives the
        // seeds 3, 7 and 9.
        for (const QString& item : parser.value(seeds).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            options.seeds.push_back(item.trimmed().toULongLong(&ok));
            if (!ok) {
                std::fprintf(stderr, "vellix-soak: --seeds takes numbers separated by commas\n");
                return 2;
            }
        }
        // Reached with a value such as "," that holds no item at all.
        if (options.seeds.empty()) {
            std::fprintf(stderr, "vellix-soak: --seeds names no seed\n");
            return 2;
        }
        // The number of runs follows the list, so any --runs value is replaced when --seeds is
        // given.
        options.runs = static_cast<int>(options.seeds.size());
    }

    QTextStream out(stdout);
    // An exception that stops the runner is reported on stderr and exits with 2, which keeps it
    // apart from a completed run that found violations.
    try {
        vellix::soak::SoakRunner runner(options, out);
        return runner.run() ? 0 : 1;
    } catch (const vellix::Error& e) {
        std::fprintf(stderr, "vellix-soak: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellix-soak: %s\n", e.what());
    }
    return 2;
}
