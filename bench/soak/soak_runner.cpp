// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_runner.h"

#include "soak_rig.h"

#include <QRegularExpression>
#include <chrono>
#include <cstdio>

namespace vellix::soak {

namespace {

// Gives the text for each outcome, used both in the per-run line and as half of the key in the
// outcome tally; the empty string is returned only for a value outside the four listed cases.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Completed: return QStringLiteral("completed");
    case Outcome::Failed: return QStringLiteral("failed, failure shown");
    case Outcome::Declined: return QStringLiteral("declined at the question");
    case Outcome::NotIdle: return QStringLiteral("never idle again");
    }
    return {};
}

// The kind of a fault the pen made, from its log note.
QString penFaultKind(const QString& note)
{
    // Compiled once for all calls; the first capture group is the "0x" and two upper-case hex
    // digits of the ignored command, which becomes part of the tally key.
    static const QRegularExpression noAnswer(QStringLiteral("no answer to (0x[0-9A-F]{2})"));
    // The order of the tests matters: "fault: extra byte" must be tested before the broader
    // "fault: extra", and the specific fault texts before the generic " lost", so that each note
    // falls into its narrowest kind.
    if (note.contains(QLatin1String("wrong check byte")))
        return QStringLiteral("wrong check byte");
    if (note.contains(QLatin1String("fault: byte ")))
        return QStringLiteral("byte dropped in a block");
    // An extra byte whose note ends in " at 0" sits before the first byte of a block, so it is
    // counted as noise between blocks rather than damage inside one.
    if (note.contains(QLatin1String("fault: extra byte")))
        return note.endsWith(QLatin1String(" at 0")) ? QStringLiteral("noise between blocks")
                                                      : QStringLiteral("extra byte in a block");
    if (note.contains(QLatin1String("fault: noise")))
        return QStringLiteral("line noise (bits flipped)");
    if (note.contains(QLatin1String("fault: extra")))
        return QStringLiteral("stray byte (rate)");
    if (note.contains(QLatin1String(" lost")))
        return QStringLiteral("byte lost (rate)");
    if (const auto m = noAnswer.match(note); m.hasMatch())
        return QStringLiteral("command ignored: ") + m.captured(1);
    if (note.contains(QLatin1String("hang-up")))
        return QStringLiteral("hang-up by the pen");
    return QStringLiteral("other");
}

// Joins the states of the last `most` ticks, marking a cut with a leading ellipsis; for example,
// 150 ticks with most 120 give from = 30, so "… " followed by the states of ticks 30 to 149.
QString statesText(const std::vector<TickRecord>& ticks, size_t most)
{
    QStringList out;
    const size_t from = ticks.size() > most ? ticks.size() - most : 0;
    for (size_t i = from; i < ticks.size(); ++i)
        out << QString::number(ticks[i].state);
    return (from > 0 ? QStringLiteral("… ") : QString()) + out.join(u' ');
}

} // namespace

// Keeps its own copy of the options but only a reference to the stream, which must outlive the
// runner.
SoakRunner::SoakRunner(const SoakOptions& options, QTextStream& out)
    : options_(options)
    , out_(out)
{
}

bool SoakRunner::run()
{
    // One start time serves both the minutes in the progress lines and the total elapsed time in
    // the summary.
    const auto started = std::chrono::steady_clock::now();
    const auto minutes = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60.0;
    };
    if (options_.seeds.empty())
        out_ << QStringLiteral("vellix-soak: %1 runs from seed %2\n").arg(options_.runs).arg(options_.seed);
    else
        out_ << QStringLiteral("vellix-soak: %1 runs of the seeds given\n").arg(options_.runs);
    out_.flush();

    // One rig serves every run, so the pen link, dialog and window persist across runs, and its
    // slow-turn and late-wake-up counts cover the whole soak.
    SoakRig rig;
    for (int i = 0; i < options_.runs; ++i) {
        const RunPlan plan = makeRunPlan(options_.seedOf(i));
        for (const PlannedFault& f : plan.faults)
            ++totals_.faultsPlanned[faultKindName(f.kind)];
        rig.beginRun(plan);
        // A run counts as violating when tallyCommand grew the seed list during it; tallyCommand
        // adds the seed at most once per run.
        const int violationsBefore = static_cast<int>(totals_.violatingSeeds.size());
        QStringList runLine;
        // Loops one step past the last planned command: that extra step switches the pen off and
        // on and runs a default command as the follow-up, and its index equals the number of
        // planned commands.
        for (size_t c = 0; c <= plan.commands.size(); ++c) {
            const bool followUp = c == plan.commands.size();
            if (followUp)
                rig.switchPenOffAndOn();
            const PlannedCommand command = followUp ? PlannedCommand{} : plan.commands[c];
            const CommandRecord record = rig.runCommand(command, followUp);
            const Verdict verdict = judgeCommand(record, plan.settings);
            tallyCommand(plan, static_cast<int>(c), record, verdict);
            runLine << QStringLiteral("%1%2 %3 (%4 ms)")
                           .arg(followUp ? QStringLiteral("then ") : QString(), commandName(command.kind),
                                outcomeName(verdict.outcome))
                           .arg(record.durationMs);
        }
        ++totals_.runs;
        // runStall is this run's alone; it is compared against the soak-wide records kept in the
        // totals.
        const LoopStall stall = rig.runStall();
        if (stall.ms > totals_.longestStall.ms)
            totals_.longestStall = stall;
        // Picks the run whose stall most exceeds the machine's own late wake-up in that run. For
        // example, a stall of 300 ms with 250 ms machine delay (excess 50) loses to a stall of 120
        // ms with none (excess 120).
        if (stall.ms - stall.machineMs > totals_.largestExcess.ms - totals_.largestExcess.machineMs)
            totals_.largestExcess = stall;
        const bool violated = static_cast<int>(totals_.violatingSeeds.size()) > violationsBefore;
        if (options_.verbose || violated)
            out_ << QStringLiteral("run %1 seed %2: %3%4\n").arg(i + 1).arg(plan.seed)
                        .arg(runLine.join(QStringLiteral("; ")), violated ? QStringLiteral("  VIOLATION") : QString());
        if (options_.verbose)
            out_ << describePlan(plan) << '\n';
        out_.flush();
        // Progress goes to stderr every 50 runs but not after the last run, so 100 runs print it
        // once, at 50.
        if ((i + 1) % 50 == 0 && i + 1 < options_.runs) {
            std::fprintf(stderr, "[%d/%d runs, %.1f min, %zu violations]\n", i + 1, options_.runs, minutes(),
                         totals_.violatingSeeds.size());
            std::fflush(stderr);
        }
    }
    // Both counts are running totals kept by the rig since it began, so they are read once after
    // all runs.
    totals_.slowTurns = rig.slowTurns();
    totals_.machineLateWakeUps = rig.machineLateWakeUps();
    totals_.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    printTotals();
    // Only violations decide success; line damage no check can see is tallied apart and never
    // fails the soak.
    return totals_.violations.empty();
}

void SoakRunner::tallyCommand(const RunPlan& plan, int index, const CommandRecord& record, const Verdict& verdict)
{
    ++totals_.commands;
    // The follow-up fetch is tallied under "next fetch" whatever kind its record holds, keeping it
    // apart from the planned fetches.
    const QString name = (record.followUp ? QStringLiteral("next fetch") : commandName(record.kind));
    ++totals_.outcomes[QStringLiteral("%1: %2").arg(name, outcomeName(verdict.outcome))];
    if (!verdict.failure.isEmpty())
        ++totals_.failuresShown[verdict.failure];
    // Every note mentioning end of data taken goes under one fixed key, so notes that differ only
    // in their details are counted together.
    for (const QString& note : verdict.notes)
        ++totals_.notes[note.contains(QLatin1String("end of data taken")) ? QStringLiteral("end of data taken while more bytes waited") : note];
    tallyPenLog(record.penLog);
    if (record.unplugs > 0)
        totals_.faultsMade[QStringLiteral("device gone and back")] += record.unplugs;
    if (record.cancelledBySoak)
        ++totals_.faultsMade[QStringLiteral("user cancel: ") + record.cancelReason];

    bool violated = false;
    for (const Finding& f : verdict.findings) {
        // Line-limit findings are printed and counted by kind but skip the violation path, so they
        // never add the seed to the violating list.
        if (f.severity == Finding::LineLimit) {
            ++totals_.lineLimits[f.kind];
            out_ << QStringLiteral("line damage no check can see, seed %1 command %2 (%3): %4: %5\n")
                        .arg(plan.seed).arg(index + 1).arg(commandName(record.kind), f.kind, f.detail);
            continue;
        }
        ++totals_.violations[f.kind];
        violated = true;
        report(plan, index, record, f);
    }
    // Comparing with the last seed keeps one entry per run, since a run's commands are tallied one
    // after another.
    if (violated && (totals_.violatingSeeds.empty() || totals_.violatingSeeds.back() != plan.seed))
        totals_.violatingSeeds.push_back(plan.seed);
}

// Only lines containing "fault: " count; the text from that point on is classified, so anything
// before it in the line cannot affect the kind.
void SoakRunner::tallyPenLog(const QStringList& log)
{
    for (const QString& line : log) {
        const qsizetype at = line.indexOf(QLatin1String("fault: "));
        if (at >= 0)
            ++totals_.faultsMade[penFaultKind(line.mid(at))];
    }
}

void SoakRunner::report(const RunPlan& plan, int index, const CommandRecord& record, const Finding& finding)
{
    out_ << QStringLiteral("VIOLATION seed %1, command %2 (%3%4): %5\n  %6\n")
                .arg(plan.seed).arg(index + 1)
                .arg(record.followUp ? QStringLiteral("next fetch after ") : QString(), commandName(record.kind),
                     finding.kind, finding.detail);
    // The header line is always printed; the full detail is printed only for the first `detailed`
    // reports (with 10, reports 0 to 9), or for every report when verbose.
    if (reported_++ >= options_.detailed && !options_.verbose)
        return;
    out_ << describePlan(plan) << '\n';
    out_ << QStringLiteral("  states: %1\n").arg(statesText(record.ticks, 120));
    if (!record.statusDetail.isEmpty())
        out_ << QStringLiteral("  port error: %1\n").arg(record.statusDetail);
    // Shows at most the last 25 statuses; with fewer, the start index clamps to 0.
    out_ << QStringLiteral("  statuses: %1\n").arg(record.statuses.mid(std::max<qsizetype>(0, record.statuses.size() - 25)).join(QStringLiteral(" | ")));
    QStringList boxes;
    for (const ShownBox& b : record.boxes)
        boxes << QStringLiteral("%1 '%2'%3").arg(b.kind == ShownBox::Question ? QStringLiteral("question") : QStringLiteral("message"),
                                                  b.text.left(50), b.kind == ShownBox::Question ? (b.answer ? QStringLiteral(" OK") : QStringLiteral(" Cancel")) : QString());
    out_ << QStringLiteral("  boxes: %1; beeps %2; cancels %3; device lost %4 times; %5 ms\n")
                .arg(boxes.isEmpty() ? QStringLiteral("none") : boxes.join(QStringLiteral(", ")))
                .arg(record.beeps).arg(record.cancels).arg(record.unplugs).arg(record.durationMs);
    // Outside verbose mode only the last 40 port events are listed; for example, 100 events start
    // at index 60.
    const size_t wireFrom = options_.verbose ? 0 : (record.wire.size() > 40 ? record.wire.size() - 40 : 0);
    out_ << QStringLiteral("  port (%1 events%2):\n").arg(record.wire.size()).arg(wireFrom > 0 ? QStringLiteral(", the last 40") : QString());
    for (size_t i = wireFrom; i < record.wire.size(); ++i)
        out_ << QStringLiteral("    ") << describeEvent(record.wire[i]) << '\n';
    // Same cut for the pen log, keeping its last 30 lines unless verbose.
    const qsizetype logFrom = options_.verbose ? 0 : std::max<qsizetype>(0, record.penLog.size() - 30);
    out_ << QStringLiteral("  pen log (%1 lines%2):\n").arg(record.penLog.size()).arg(logFrom > 0 ? QStringLiteral(", the last 30") : QString());
    for (qsizetype i = logFrom; i < record.penLog.size(); ++i)
        out_ << QStringLiteral("    ") << record.penLog[i] << '\n';
}

void SoakRunner::printTotals()
{
    // The rows come out in the map's key order, with each count right-aligned in six columns.
    const auto table = [this](const QString& title, const std::map<QString, int>& rows) {
        out_ << title << '\n';
        if (rows.empty())
            out_ << QStringLiteral("  none\n");
        for (const auto& [name, count] : rows)
            out_ << QStringLiteral("  %1  %2\n").arg(count, 6).arg(name);
    };
    // The seed range shows the seeds of the first and last run, which with explicit seeds are the
    // first and last given rather than the smallest and largest. The max with 0 and the per-run
    // guard keep a soak of zero runs from indexing at -1 or dividing by zero.
    out_ << QStringLiteral("\n== soak: %1 runs, %2 commands, seeds %3 .. %4, %5 min (%6 s per run)\n")
                .arg(totals_.runs).arg(totals_.commands).arg(options_.seedOf(0))
                .arg(options_.seedOf(std::max(totals_.runs - 1, 0)))
                .arg(totals_.elapsedMs / 60000.0, 0, 'f', 1)
                .arg(totals_.runs ? totals_.elapsedMs / 1000.0 / totals_.runs : 0.0, 0, 'f', 2);
    table(QStringLiteral("commands by outcome:"), totals_.outcomes);
    table(QStringLiteral("failures as the user saw them:"), totals_.failuresShown);
    table(QStringLiteral("faults planned (runs carrying them):"), totals_.faultsPlanned);
    table(QStringLiteral("faults injected (times made):"), totals_.faultsMade);
    table(QStringLiteral("observations:"), totals_.notes);
    table(QStringLiteral("line damage no check can see (not counted as violations):"), totals_.lineLimits);
    table(QStringLiteral("violations:"), totals_.violations);
    const auto stallText = [](const LoopStall& s) {
        return QStringLiteral("%1 ms (%2 state %3, seed %4; a sleeping thread woke up to %5 ms late in that run)")
            .arg(s.ms).arg(s.inTick ? QStringLiteral("inside a tick of") : QStringLiteral("between ticks, next"))
            .arg(s.state).arg(s.seed).arg(s.machineMs);
    };
    out_ << QStringLiteral("longest stall of the event loop: %1\n").arg(stallText(totals_.longestStall));
    // The excess is clamped to 0 for a run where the machine's own delay was longer than the
    // loop's stall.
    out_ << QStringLiteral("largest excess over the machine's own delay: %1 ms, in the run with %2\n")
                .arg(std::max<std::int64_t>(0, totals_.largestExcess.ms - totals_.largestExcess.machineMs))
                .arg(stallText(totals_.largestExcess));
    out_ << QStringLiteral("event loop turns later than 100 ms: %1; wake-ups of a sleeping thread later than 100 ms: %2\n")
                .arg(totals_.slowTurns).arg(totals_.machineLateWakeUps);
    QStringList seeds;
    for (std::uint64_t s : totals_.violatingSeeds)
        seeds << QString::number(s);
    // Each seed listed here repeats its run alone with the command shown in the heading.
    out_ << QStringLiteral("violating seeds (vellix-soak --seed N --runs 1): %1\n")
                .arg(seeds.isEmpty() ? QStringLiteral("none") : seeds.join(u' '));
    out_.flush();
}

} // namespace vellix::soak
