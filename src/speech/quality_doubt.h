// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A doubtful word by the pen's own rating alone: a word with a character the pen read with
// medium or bad quality. Serves where no spelling check is at hand.

class QTextDocument;

namespace vellix::speech {

// True when a character in [position, position + length) carries a quality class of 1 or 0.
bool hasLowQualityCharacter(const QTextDocument& document, int position, int length);

} // namespace vellix::speech
