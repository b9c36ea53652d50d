// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kill test of the fetch archive: again and again the pen emulator is given a few new
// scans, the program's fetch cycle (fetch, archive, automatic save, erase) runs against it and
// is killed with SIGKILL at a random moment, and then the archive is checked: every scan the
// pen no longer holds is in it, whole, in the order the pen had them, once; the archive opens
// as it is; no scan is in it twice.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace vellix::archive {

struct KillFigures {
    int cycles = 0;
    int kills = 0;          // cycles the child was killed in
    int finished = 0;       // cycles the child ended by itself before the kill
    int scansErased = 0;    // scans the pen no longer holds
    // Kills that left a fetch archived but the pen not yet erased: the next fetch brings
    // those scans again, and they must not be archived twice.
    int archivedNotErased = 0;
    int violations = 0;
    QStringList problems;   // what each violation was
};

class KillRig {
public:
    // `bin` holds vellix-pen-emulator and vellix-archive-fetch-child; `work` is an empty folder.
    KillRig(QString bin, QString work, std::uint64_t seed);

    // Runs one cycle; the kill comes within `windowMs` of the child's start.
    void cycle(int windowMs);
    // A cycle without a kill, to learn how long the whole fetch cycle takes (ms); -1 if it failed.
    int measureCycle();
    const KillFigures& figures() const { return figures_; }

private:
    void writeScenario(int newScans);
    QStringList penScans() const;
    void check();
    void violation(const QString& what);
    QString scanText(int n) const;

    QString bin_;
    QString work_;
    std::mt19937_64 random_;
    int nextScan_ = 0;
    QStringList onPen_;      // the scans the pen holds, in its order
    QStringList erased_;     // every scan the pen no longer holds, in the order it had them
    KillFigures figures_;
};

} // namespace vellix::archive
