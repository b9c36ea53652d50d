// SPDX-License-Identifier: GPL-3.0-or-later
// A run is drawn from its seed alone, so that `--seed N --runs 1` brings back exactly the
// run that went wrong; and some pens hold equal neighbours, which the link must keep apart.
#include "soak/run_plan.h"

#include <gtest/gtest.h>

using namespace vellix::soak;

TEST(SoakRunPlan, TheSameSeedGivesTheSameRun)
{
    for (std::uint64_t seed : {1ull, 42ull, 20240601ull}) {
        const RunPlan a = makeRunPlan(seed);
        const RunPlan b = makeRunPlan(seed);
        EXPECT_EQ(a.scenario, b.scenario) << seed;
        EXPECT_EQ(describePlan(a), describePlan(b)) << seed;
        EXPECT_EQ(a.initialText, b.initialText) << seed;
        ASSERT_EQ(a.commands.size(), b.commands.size()) << seed;
        for (size_t i = 0; i < a.commands.size(); ++i) {
            EXPECT_EQ(a.commands[i].kind, b.commands[i].kind) << seed;
            EXPECT_EQ(a.commands[i].caretPick, b.commands[i].caretPick) << seed;
            EXPECT_EQ(a.commands[i].unplugAtMs, b.commands[i].unplugAtMs) << seed;
        }
    }
    EXPECT_NE(describePlan(makeRunPlan(1)), describePlan(makeRunPlan(2)));
}

TEST(SoakRunPlan, PensOfManyKindsSomeWithEqualNeighbours)
{
    int faults = 0;
    int twinScans = 0;
    int twinWords = 0;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        const RunPlan plan = makeRunPlan(seed);
        const auto& m = plan.scenario.memory;
        for (size_t i = 1; i < m.scans.size(); ++i)
            twinScans += m.scans[i] == m.scans[i - 1] ? 1 : 0;
        for (size_t i = 1; i < m.words.size(); ++i)
            twinWords += m.words[i] == m.words[i - 1] ? 1 : 0;
        for (const auto& scan : m.scans)
            EXPECT_LE(scan.size(), 255u) << "seed " << seed;
        if (m.config.mode != 0) {
            EXPECT_EQ(m.config.source + m.config.target, 1) << "seed " << seed << ": translate mode is German-English only";
        }
        EXPECT_FALSE(plan.commands.empty());
        EXPECT_GT(plan.scenario.timing.firstBlockMs, 200) << "the link empties its input 200 ms after the fetch command";
        faults += static_cast<int>(plan.faults.size());
    }
    EXPECT_GT(faults, 400) << "most runs carry a fault";
    // A scan read twice, a word kept twice: the soak must meet them often enough.
    EXPECT_GT(twinScans, 50);
    EXPECT_GT(twinWords, 50);
}
