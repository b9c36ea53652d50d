// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fetch must put into the text window, worked out from the pen's scans alone: each
// scan's characters shown through the pen's character table, a separator between two scans
// unless a line break stands on either side, and a blank that ends a scan left out unless it
// is to be shown. The soak compares the text window with this after every fetch.

#include "pen-emulator/pen_memory.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vellix::soak {

struct RenderRules {
    std::uint8_t separator = 0; // 9 tab, 32 blank, 10 line feed, 0 none
    bool showLastBlank = true;
};

// One piece of fetched text as the text window holds it.
struct ExpectedPiece {
    enum Kind { Character, LineBreak, Separator };
    Kind kind = Character;
    QString text;    // one character; "\r\n" for a line break (also a line-feed separator)
    int quality = 0; // classes of the scanned character
    int size = 0;    // a separator: the size class of the last character before it, -1 for none
};

struct ExpectedText {
    QString text;                      // line breaks as CR LF, like the text window's text
    std::vector<ExpectedPiece> pieces;
    std::vector<int> scanEnds;         // text length once scan i is in
    std::vector<int> scanPieceEnds;    // piece count once scan i is in
};

// All scans as one fetch puts them into the text window. `windowEmpty`: the text window
// held no text when the fetch began (the separator rule looks at the whole window).
ExpectedText renderScans(const std::vector<emulator::Scan>& scans, bool windowEmpty,
                         const RenderRules& rules);

// How many whole scans, from the first on, the fetched text holds; -1 when it is not such a
// prefix (a scan missing, twice, or in part).
int wholeScansIn(const QString& fetched, const ExpectedText& expected);

// The fetched part of the text window: the window's text must be the text before the fetch
// with something inserted at `caret`. Returns false when the text before did not stay.
bool fetchedPart(const QString& after, const QString& before, int caret, QString& fetched);

} // namespace vellix::soak
