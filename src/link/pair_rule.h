// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's translate mode exists only between German and English. When the user changes
// a language list or a mode button, the other side follows, or the pen falls back to
// capture mode. Kept free of widgets so that every combination can be checked directly.

namespace vellix {

struct PairRuleState {
    bool targetSideFocused = false; // the target list or the translate button has the focus
    bool translateChecked = false;
    int source = -1;                // index in the source list, -1 = no selection
    int target = -1;                // index in the target list (0 DEUTSCH, 1 ENGLISH)
};

struct PairRuleOutcome {
    int source;
    int target;
    bool checkCapture;  // switch to capture mode ("Text erfassen")
};

PairRuleOutcome applyPairRule(const PairRuleState& state);

} // namespace vellix
