// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much of a text the pen read how well: the characters of each quality class and those
// without one (typed, pasted from elsewhere, or checked by the user). Paragraph breaks are no
// characters of the text here.

#include <QString>

#include <array>

class QTextDocument;

namespace vellix {

struct QualityCounts {
    std::array<int, 4> perClass{}; // index: quality class 0 (bad) .. 3 (very good)
    int unrated = 0;
    int total() const { return perClass[0] + perClass[1] + perClass[2] + perClass[3] + unrated; }
};

// Linear in the number of formatted runs of the document.
QualityCounts countQualities(const QTextDocument& document);

// "1234 (56.7 %)" with the decimal sign of the interface language (0 de .. 4 it).
QString countWithShare(int count, int total, int language);

} // namespace vellix
