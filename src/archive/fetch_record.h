// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the archive keeps of a fetch, and what its list and its search show of one.

#include <QByteArray>
#include <QString>

#include <array>

namespace vellix::archive {

// Where and how the text came.
struct FetchMeta {
    qint64 timeMs = 0;     // milliseconds since the epoch, UTC
    QString port;          // "COM 2 (/dev/ttyUSB0)"
    int baud = 0;
    QString penVersion;    // firmware version, empty when not known
    int scans = -1;        // blocks the pen sent; -1: count from the text
};

// The fetched part itself.
struct FetchBody {
    QByteArray rtf;                    // as the program's RTF writer writes it
    QString plain;                     // the same characters, for search and preview
    int scans = 0;
    std::array<int, 4> quality{};      // characters per quality class, 0 bad .. 3 very good
    int characters() const { return int(plain.size()); }
};

// The share of doubtful characters: those of the two lowest quality classes among all that
// have a class, in per mille; -1 when none has one.
inline int doubtfulPerMille(const std::array<int, 4>& quality)
{
    const int all = quality[0] + quality[1] + quality[2] + quality[3];
    return all == 0 ? -1 : int((qint64(quality[0] + quality[1]) * 1000 + all / 2) / all);
}

struct FetchSummary {
    qint64 id = 0;
    qint64 timeMs = 0;
    int characters = 0;
    int doubtful = -1;     // per mille, -1 unknown
    QString text;          // the first words, or for a search hit the hit in context
};

struct FetchEntry {
    qint64 id = 0;
    FetchMeta meta;
    FetchBody body;
};

} // namespace vellix::archive
