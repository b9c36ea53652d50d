// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/reading_plan.h"

namespace vellix::speech {

namespace {
bool isWordChar(QChar c)
{
    // Surrogates count as word characters, so both halves of a character outside the basic plane
    // stay in one word.
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}
} // namespace

// Words are scanned only when a check is given. Each doubtful word closes a reading piece at its
// end and adds a spelling piece for it. For example, "a bc d" with "bc" doubtful gives {0,4,read},
// {2,4,spell} and {4,6,read}.
std::vector<SpeechPiece> planPieces(const SpeechText& text, int begin, int end, const DoubtCheck& doubtful)
{
    std::vector<SpeechPiece> pieces;
    const QString& s = text.text();
    int pieceStart = begin;
    if (doubtful) {
        int i = begin;
        while (i < end) {
            if (!isWordChar(s.at(i))) {
                ++i;
                continue;
            }
            const int wordStart = i;
            while (i < end && isWordChar(s.at(i)))
                ++i;
            const int position = text.documentPosition(wordStart);
            // The length runs from the document position of the word's first character to one past
            // the position of its last.
            if (doubtful(position, text.documentPosition(i - 1) + 1 - position)) {
                pieces.push_back({pieceStart, i, false});
                pieces.push_back({wordStart, i, true});
                pieceStart = i;
            }
        }
    }
    // An empty range still yields one piece. A doubtful word that ends at end leaves no trailing
    // reading piece.
    if (pieceStart < end || pieces.empty())
        pieces.push_back({pieceStart, end, false});
    return pieces;
}

} // namespace vellix::speech
