// SPDX-License-Identifier: GPL-3.0-or-later
// The long run of the archive's kill test: `vellix-archive-kill [KILLS] [SEED]` (300 kills by
// default) kills the program's fetch cycle at random moments and prints the figures; the exit
// status is 1 when any scan was lost, doubled or out of order, or the archive would not open.
#include "kill_rig.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vellix::archive;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    QTemporaryDir work;
    KillRig rig(QCoreApplication::applicationDirPath(), work.path(), seed);
    const int cycleMs = rig.measureCycle();
    if (cycleMs < 0) {
        std::fprintf(stderr, "a fetch cycle without a kill failed: %s\n", qPrintable(rig.figures().problems.join(u'\n')));
        return 1;
    }
    std::printf("one fetch cycle without a kill: %d ms; kills within %d ms of the start\n", cycleMs, cycleMs);
    while (rig.figures().kills < kills) {
        rig.cycle(cycleMs);
        const KillFigures& f = rig.figures();
        if (f.cycles % 25 == 0)
            std::printf("%d cycles, %d kills, %d scans erased, %d violations\n", f.cycles, f.kills, f.scansErased, f.violations);
        std::fflush(stdout);
    }
    const KillFigures& f = rig.figures();
    std::printf("cycles %d, kills %d, ended by themselves %d, scans erased by the pen %d, "
                "kills between the archive's commit and the erase %d, violations %d\n",
                f.cycles, f.kills, f.finished, f.scansErased, f.archivedNotErased, f.violations);
    for (const QString& p : f.problems)
        std::printf("  %s\n", qPrintable(p));
    return f.violations == 0 ? 0 : 1;
}
