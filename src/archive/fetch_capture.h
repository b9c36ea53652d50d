// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes a part of the text window's document as the archive keeps it: the RTF the program's
// writer makes of it (colours, sizes and the quality class of every character travel along),
// the plain characters, the quality counts and the number of scans.

#include "archive/fetch_record.h"

class QTextDocument;

namespace vellix::archive {

// The plain text between two document positions, a paragraph break as a line feed.
QString plainText(const QTextDocument& document, int from, int to);

// `scans` < 0 counts the scans from the text: runs of characters with a quality class,
// parted by characters without one (the separators the program puts between scans).
FetchBody captureFetch(const QTextDocument& document, int from, int to, int scans = -1);

} // namespace vellix::archive
