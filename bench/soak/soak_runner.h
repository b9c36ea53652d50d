// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the soak: run after run, each from its own seed (the first seed plus the run's
// number), its planned commands under the pen's faults and then one fetch from a working
// pen; judges every command, and prints the tallies, the longest stall of the event loop
// and every violation with the seed that brings it back alone.

#include "soak_checks.h"
#include "soak_rig.h"

#include <QString>
#include <QTextStream>
#include <cstdint>
#include <map>
#include <vector>

namespace vellix::soak {

struct SoakOptions {
    std::uint64_t seed = 1;
    int runs = 1000;
    std::vector<std::uint64_t> seeds; // when given: exactly these runs, in this order
    std::uint64_t seedOf(int run) const
    {
        return seeds.empty() ? seed + static_cast<std::uint64_t>(run) : seeds[static_cast<size_t>(run)];
    }
    bool verbose = false;   // a line per run, and every violation with its wire and pen log
    int detailed = 10;      // violations reported in full
};

struct SoakTotals {
    int runs = 0;
    int commands = 0;
    std::map<QString, int> outcomes;      // "fetch: completed" ...
    std::map<QString, int> failuresShown; // how failures were shown
    std::map<QString, int> faultsPlanned; // by kind, runs that carry it
    std::map<QString, int> faultsMade;    // what the pen and the soak actually did
    std::map<QString, int> notes;
    std::map<QString, int> violations;    // by kind
    std::map<QString, int> lineLimits;    // damage no check can see, by kind
    std::vector<std::uint64_t> violatingSeeds;
    LoopStall longestStall;        // of the event loop, with the machine's own in that run
    LoopStall largestExcess;       // the run whose stall most exceeded the machine's own
    int slowTurns = 0;             // event loop turns later than 100 ms
    int machineLateWakeUps = 0;    // a sleeping thread woken later than 100 ms
    std::int64_t elapsedMs = 0;
};

class SoakRunner {
public:
    SoakRunner(const SoakOptions& options, QTextStream& out);
    // Runs the soak; false when any violation was found.
    bool run();
    const SoakTotals& totals() const { return totals_; }

private:
    void tallyCommand(const RunPlan& plan, int index, const CommandRecord& record, const Verdict& verdict);
    void tallyPenLog(const QStringList& log);
    void report(const RunPlan& plan, int index, const CommandRecord& record, const Finding& finding);
    void printTotals();

    SoakOptions options_;
    QTextStream& out_;
    SoakTotals totals_;
    int reported_ = 0;
};

} // namespace vellix::soak
