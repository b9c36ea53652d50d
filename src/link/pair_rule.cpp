// SPDX-License-Identifier: GPL-3.0-or-later
#include "pair_rule.h"

namespace vellix {

// Returns the state with the unfocused side set to the other index of the pair 0 and 1. For
// example, a target of 0 gives a source of 1, and any index outside the pair sets checkCapture
// instead.
PairRuleOutcome applyPairRule(const PairRuleState& s)
{
    PairRuleOutcome out {s.source, s.target, false};
    if (!s.translateChecked)
        return out; // capture mode: the target is free and ignored
    if (s.targetSideFocused) {
        if (s.target == 0)
            out.source = 1;
        else if (s.target == 1)
            out.source = 0;
        else
            out.checkCapture = true;
    } else {
        if (s.source == 0)
            out.target = 1;
        else if (s.source == 1)
            out.target = 0;
        else
            out.checkCapture = true;
    }
    return out;
}

} // namespace vellix
