// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fetched text in the formats of `vellix-cli fetch`: plain text and RTF as the program
// saves them, HTML, and JSON with every scan as a list of characters and their classes.

#include "cli_options.h"

#include <QByteArray>
#include <QString>

namespace vellix::cli {

class RecordedText;

// What the fetch knows besides the text, for the JSON.
struct FetchFacts {
    QString device;
    int comNumber = 0;
    int baud = 0;
    int characters = 0;     // characters the fetch added, as the link counts them
    int repeats = 0;        // blocks asked for again
    bool complete = true;   // false when the fetch was interrupted
    QString fetchedAt;      // ISO 8601, UTC
};

QByteArray formatFetch(const RecordedText& text, FetchFormat format, const FetchFacts& facts);

} // namespace vellix::cli
