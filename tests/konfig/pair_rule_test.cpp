// SPDX-License-Identifier: GPL-3.0-or-later
// Translate mode exists only between German and English: the table walks the focus, the
// mode and the selections through the rule.
#include "link/pair_rule.h"

#include <gtest/gtest.h>

using vellix::applyPairRule;
using vellix::PairRuleState;

// Each row is checked on its own, so a wrong row names itself through its description.
TEST(PairRule, Table)
{
    // In the input the first flag marks the target side as the one in focus and the second
    // translate mode, as the row names read. Index 0 is German, 1 English and -1 no selection.
    // Where the focused side is German or English, the other side is overwritten (source 4 becomes
    // 0); otherwise both indexes stay and capture is checked.
    struct Case {
        const char* what;
        PairRuleState in;
        int source, target;
        bool capture;
    };
    const Case cases[] = {
        {"capture mode leaves everything", {false, false, 3, -1}, 3, -1, false},
        {"capture mode, target side", {true, false, 2, 0}, 2, 0, false},
        {"source German selects target English", {false, true, 0, 0}, 0, 1, false},
        {"source English selects target German", {false, true, 1, 1}, 1, 0, false},
        {"source French falls back to capture", {false, true, 2, 1}, 2, 1, true},
        {"no source falls back to capture", {false, true, -1, 0}, -1, 0, true},
        {"target German selects source English", {true, true, 0, 0}, 1, 0, false},
        {"target English selects source German", {true, true, 4, 1}, 0, 1, false},
        {"translate with no target falls back", {true, true, 1, -1}, 1, -1, true},
    };
    // EXPECT rather than ASSERT lets every row run even after one fails.
    for (const auto& c : cases) {
        const auto out = applyPairRule(c.in);
        EXPECT_EQ(out.source, c.source) << c.what;
        EXPECT_EQ(out.target, c.target) << c.what;
        EXPECT_EQ(out.checkCapture, c.capture) << c.what;
    }
}
