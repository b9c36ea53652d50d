// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the soak saw of one command: the state before it, what crossed the line, what
// the user was shown, and the state after it. The checks judge a command from this alone.

#include "pen-emulator/pen_memory.h"
#include "recording_port.h"
#include "run_plan.h"
#include "soak_host.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace vellix::soak {

// The configuration dialog's fields that the status record fills.
struct KonfigFields {
    int menu = -1;
    int source = -1;
    int target = -1;
    bool capture = false;
    bool translate = false;
    int memory = 0;
    int battery = 0;
    QString version;
    bool panelShown = false;
    bool visible = false;
    bool sameFields(const KonfigFields& o) const
    {
        return menu == o.menu && source == o.source && target == o.target && capture == o.capture
               && translate == o.translate && memory == o.memory && battery == o.battery
               && version == o.version;
    }
};

// One character of the text window with the attributes it carries.
struct ShownChar {
    QChar ch;
    QColor colour;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
};

struct TickRecord {
    std::int64_t ms;
    int state;
};

struct CommandRecord {
    CommandKind kind = CommandKind::Fetch;
    bool followUp = false;        // the command that shows the link still works

    // Before: the text that must stay (the selection already taken out by the fetch
    // button) and where the fetched text goes.
    QString textBefore;
    int caret = 0;
    emulator::PenMemory penBefore;
    KonfigFields konfigBefore;
    std::array<std::uint8_t, 5> configSent{}; // a configuration write

    // What happened.
    bool declined = false;             // the erase question was answered Cancel
    bool cancelledBySoak = false;      // stalled, and cancelled as a user would
    QString cancelReason;
    bool stoppedAfterFailure = false;  // the link stopped ("COM PORT ?") and was cancelled
    int cancels = 0;
    bool returnedToIdle = true;
    int unplugs = 0;                   // the device went away (by the soak or a hang-up)
    std::int64_t durationMs = 0;
    QStringList statuses;
    QList<ShownBox> boxes;
    int beeps = 0;
    std::vector<WireEvent> wire;
    std::vector<TickRecord> ticks;
    QStringList penLog;
    QString noDataText;                // the link's own message texts
    QString connectionErrorText;

    // After.
    QString textAfter;
    std::vector<ShownChar> fetchedChars; // the document characters from the caret on
    int charsLoaded = 0;
    emulator::PenMemory penAfter;
    KonfigFields konfigAfter;
    QString status;
    QString statusDetail;              // the port error behind "COM PORT ?"
    bool commandsEnabled = true;
    bool animationVisible = false;
    bool collapsed = false;
    bool windowEnabled = true;
    QString applicationTitle;
};

} // namespace vellix::soak
