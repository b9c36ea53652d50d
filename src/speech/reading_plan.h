// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a piece of the text is spoken: as it stands, except that a doubtful word (one the pen
// may have misread) is spelled letter by letter right after it is read, so that a listener
// hears what the pen actually put there.

#include "speech/speech_text.h"

#include <functional>
#include <vector>

namespace vellix::speech {

// True when the word at [position, position + length) of the document is doubtful.
using DoubtCheck = std::function<bool(int position, int length)>;

struct SpeechPiece {
    int begin = 0;       // indexes into SpeechText::text()
    int end = 0;
    bool spell = false;  // spell the word [begin, end) instead of reading it
};

// The pieces of text()[begin, end): reading pieces, each followed by the spelling of the
// doubtful word it ends with. Without a check (or with none doubtful) it is one piece.
std::vector<SpeechPiece> planPieces(const SpeechText& text, int begin, int end, const DoubtCheck& doubtful);

} // namespace vellix::speech
