// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/quality_doubt.h"

#include "editor/scan_quality.h"

#include <QTextBlock>
#include <QTextDocument>

namespace vellix::speech {

// Walks every block that overlaps the range and each fragment in it, skipping fragments that lie
// wholly outside the range. The first overlapping fragment whose quality is 0 or 1 decides the
// answer, and a negative quality never counts. A length of zero skips every fragment and yields
// false.
bool hasLowQualityCharacter(const QTextDocument& document, int position, int length)
{
    const int end = position + length;
    for (QTextBlock block = document.findBlock(position); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= position || f.position() >= end)
                continue;
            const int q = scanQuality(f.charFormat());
            if (q >= 0 && q <= 1)
                return true;
        }
    }
    return false;
}

} // namespace vellix::speech
