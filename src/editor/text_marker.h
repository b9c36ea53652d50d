// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A mark the text window draws over a stretch of its text without making it part of the
// document: a wavy or dotted line under it, or a filled background (the word being read
// aloud, for example). Positions are those of the QTextDocument (a paragraph break counts
// one), as the finders of marks work on the document itself.

#include <QColor>

#include <functional>
#include <vector>

namespace vellix {

enum class MarkerStyle { Wavy, Dotted, Highlight };

struct TextMarker {
    int position = 0;
    int length = 0;
    MarkerStyle style = MarkerStyle::Wavy;
    QColor color;
};

// The marks touching the document positions [from, to).
using MarkerSource = std::function<std::vector<TextMarker>(int from, int to)>;

} // namespace vellix
