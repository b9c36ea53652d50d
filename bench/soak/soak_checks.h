// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Judges one command from what the soak saw of it.
//
// A command that ends without showing the user a failure must have done all of its work: a
// fetch leaves exactly the pen's scans in the text window, in order, each once, at the
// caret; an erase leaves the pen empty but for the kept words; a status read shows the pen's
// record; a configuration write leaves the pen with the new configuration. A command that
// ends with a failure shown ("COM PORT ?", "ERROR", a message box, or a cancel) may stop
// anywhere, but never leaves a partial or doubled scan in the text window, and never hands
// the pen a word twice. Either way the link must be idle afterwards.
//
// Some faults no program can see: a block whose damage happens to keep its check byte right
// reaches the text window as it came. Such cases are told apart from the link's own faults.

#include "command_record.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vellix::soak {

struct Finding {
    enum Severity {
        Violation,   // the program's fault
        LineLimit,   // damage the protocol's checks cannot see
    };
    Severity severity = Violation;
    QString kind;    // short, for the tallies
    QString detail;
};

enum class Outcome { Completed, Failed, Declined, NotIdle };

struct Verdict {
    Outcome outcome = Outcome::Completed;
    QString failure;               // how the failure was shown
    std::vector<Finding> findings;
    QStringList notes;             // worth counting, not faults: "end taken with bytes waiting" ...
    bool violated() const;
};

Verdict judgeCommand(const CommandRecord& record, const PcSettings& settings);

// The records the link took as good (text blocks and kept-word records, after their L or
// header), from what crossed the port.
struct TakenRecord {
    bool keptWord = false;
    int length = 0;          // L of a text block
    QByteArray body;         // the bytes after L (text block) or after 0x84 (kept word)
};
std::vector<TakenRecord> takenRecords(const std::vector<WireEvent>& wire);

// A text with line breaks and control characters made visible, cut to `most` characters
// around position `at`.
QString excerpt(const QString& text, int at, int most = 60);

} // namespace vellix::soak
