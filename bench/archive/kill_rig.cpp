// SPDX-License-Identifier: GPL-3.0-or-later
#include "kill_rig.h"

#include "archive/fetch_archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace vellix::archive {

namespace {

// Written before each scan in the emulator's scenario. penScans reads a saved line's scan as
// everything after its first "| ", which is the one at the end of this prefix.
const QString kScanPrefix = QStringLiteral("scan quality=3 size=1 | ");

} // namespace

KillRig::KillRig(QString bin, QString work, std::uint64_t seed)
    : bin_(std::move(bin)), work_(std::move(work)), random_(seed)
{
}

// With n = 42 this gives "Nr000042x". The fixed six digits and the closing x keep check's indexOf
// from finding one scan inside another.
QString KillRig::scanText(int n) const
{
    // Unique, and no scan's text is part of another's.
    return QStringLiteral("Zeile Nr%1x des Lesestifts mit etwas Text dahinter").arg(n, 6, 10, QLatin1Char('0'));
}

// Adds newScans fresh scans behind what the pen still holds and writes the whole memory as the
// emulator's scenario. It then removes pen-saved.txt, so a file left from the last cycle is never
// read as this cycle's result.
void KillRig::writeScenario(int newScans)
{
    for (int n = 0; n < newScans; ++n)
        onPen_ << scanText(nextScan_++);
    QString text = QStringLiteral("timing latency=1 first-block=250 erase=300\n");
    for (const QString& scan : onPen_)
        text += kScanPrefix + scan + QLatin1Char('\n');
    QFile file(work_ + QStringLiteral("/pen.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    QFile::remove(work_ + QStringLiteral("/pen-saved.txt"));
}

// Without a saved file, the pen is taken to be unchanged. An empty list means the pen was erased.
QStringList KillRig::penScans() const
{
    QFile file(work_ + QStringLiteral("/pen-saved.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return onPen_; // the pen's memory did not change
    QStringList scans;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype bar = line.indexOf(QStringLiteral("| "));
        if (line.startsWith(QLatin1String("scan ")) && bar >= 0)
            scans << line.mid(bar + 2);
    }
    return scans;
}

// Passing -1 lets the child end by itself. The time counts only while no violation has been booked
// in any cycle so far.
int KillRig::measureCycle()
{
    QElapsedTimer timer;
    timer.start();
    cycle(-1);
    return figures_.violations == 0 ? int(timer.elapsed()) : -1;
}

// The order is fixed: scenario, emulator, child, kill or exit, emulator stopped, pen compared,
// archive checked.
void KillRig::cycle(int windowMs)
{
    ++figures_.cycles;
    writeScenario(std::uniform_int_distribution<int>(1, 4)(random_));

    QProcess pen;
    pen.setProgram(bin_ + QStringLiteral("/vellix-pen-emulator"));
    pen.setArguments({QStringLiteral("--link"), work_ + QStringLiteral("/pen"), QStringLiteral("--quiet"),
                      QStringLiteral("--save"), work_ + QStringLiteral("/pen-saved.txt"), work_ + QStringLiteral("/pen.txt")});
    pen.start();
    // Ten seconds without output from the emulator count as a violation, and the cycle ends
    // without running the child or check.
    if (!pen.waitForReadyRead(10000)) {
        violation(QStringLiteral("the pen emulator did not start"));
        return;
    }

    QProcess child;
    child.setProgram(bin_ + QStringLiteral("/vellix-archive-fetch-child"));
    child.setArguments({work_ + QStringLiteral("/archive.sqlite"), work_ + QStringLiteral("/pen"), work_});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    child.waitForStarted();
    // 90000 ms outlasts the child's own 60 s limit. Otherwise the kill falls uniformly in
    // 0..windowMs, e.g. anywhere from at once to 1800 ms for a window of 1800.
    const int killAfter = windowMs < 0 ? 90000 : std::uniform_int_distribution<int>(0, windowMs)(random_);
    if (child.waitForFinished(killAfter)) {
        ++figures_.finished;
        // A nonzero code is the child's usage error (2) or its timeout (3).
        if (child.exitCode() != 0)
            violation(QStringLiteral("the fetch cycle ended with %1").arg(child.exitCode()));
    } else {
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        ++figures_.kills;
    }
    pen.terminate();
    if (!pen.waitForFinished(5000)) {
        pen.kill();
        pen.waitForFinished(5000);
    }

    // What the pen lost since the last cycle: the front of what it held (an erase takes all).
    const QStringList now = penScans();
    // Erasing takes all, so every scan held moves to erased_. Anything else left on the pen must
    // match onPen_ exactly.
    if (now.isEmpty()) {
        erased_ << onPen_;
        figures_.scansErased += int(onPen_.size());
    } else if (now != onPen_) {
        violation(QStringLiteral("the pen holds something else than it was given"));
    }
    onPen_ = now;
    check();
}

void KillRig::check()
{
    // Reopened from disk after each cycle, as the program would open it after the kill.
    FetchArchive archive(work_ + QStringLiteral("/archive.sqlite"));
    const FetchArchive::OpenReport report = archive.open();
    if (!report.ok || !report.setAside.isEmpty()) {
        violation(QStringLiteral("the archive did not open as it was: %1")
                      .arg(report.problem ? report.problem->detail() : QStringLiteral("set aside")));
        return;
    }
    // Every fetch's text, oldest first.
    QString all;
    std::vector<FetchSummary> list = archive.list();
    // list() is newest first, so walking it in reverse gives the oldest fetch first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (const std::optional<FetchEntry> entry = archive.entry(it->id))
            all += entry->body.plain + QLatin1Char('\n');
    qsizetype last = -1;
    // Each erased scan must appear once, at a position no earlier than the one before it. For
    // example, positions 500 then 120 report the second scan as out of order.
    for (const QString& scan : erased_) {
        const qsizetype at = all.indexOf(scan);
        if (at < 0) {
            violation(QStringLiteral("erased but not archived: %1").arg(scan));
            continue;
        }
        if (all.indexOf(scan, at + 1) >= 0)
            violation(QStringLiteral("archived twice: %1").arg(scan));
        if (at < last)
            violation(QStringLiteral("out of order: %1").arg(scan));
        last = at;
    }
    bool onPenArchived = false;
    // Scans still on the pen may already be archived by a kill between commit and erase; even so,
    // they may appear only once.
    for (const QString& scan : onPen_) {
        const qsizetype at = all.indexOf(scan);
        onPenArchived = onPenArchived || at >= 0;
        if (at >= 0 && all.indexOf(scan, at + 1) >= 0)
            violation(QStringLiteral("archived twice (still on the pen): %1").arg(scan));
    }
    if (onPenArchived)
        ++figures_.archivedNotErased;
    // Each violation is counted once: forget what has been checked and found wanting.
}

void KillRig::violation(const QString& what)
{
    // Erased scans are checked again every cycle, so a repeated problem is counted only the first
    // time.
    if (figures_.problems.contains(what))
        return;
    ++figures_.violations;
    figures_.problems << what;
}

} // namespace vellix::archive
