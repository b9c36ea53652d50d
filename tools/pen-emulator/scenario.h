// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scenario: what the emulated pen holds, how fast it answers and which faults it makes.
// The file format is line based and described in README.md beside this file; in short:
//
//   # comment
//   status version=1.22 free=40 battery=3
//   config mode=translate menu=DEUTSCH source=DEUTSCH target=ENGLISH
//   timing latency=5 first-block=250 erase=3000 paced=yes
//   checksum long-scans=full
//   seed 42
//   word 0x12 0x34 0x56
//   scan quality=3 size=1 | Der Text der Zeile, mit «Zeichen» und \n Escapes
//   fault bad-check block=2 times=1

#include "pen-emulator/fault_plan.h"
#include "pen-emulator/pen_memory.h"
#include "platform/error.h"

#include <QString>

namespace vellix::emulator {

struct PenTiming {
    int latencyMs = 0;       // before every answer
    int firstBlockMs = 250;  // from the fetch command to the first block
    int eraseMs = 3000;      // from the erase command to its 0x83
    int paramTimeoutMs = 1000; // a command whose parameter bytes stop coming is dropped
    bool paced = false;      // bytes leave at the line speed, 11 bits each
    bool operator==(const PenTiming&) const = default;
};

struct Scenario {
    PenMemory memory;
    PenTiming timing;
    FaultPlan faults;
    LongScanCheck longScanCheck = LongScanCheck::Full;
    bool operator==(const Scenario&) const = default;
};

// A scenario that cannot be read; the message names the line.
class ScenarioError : public Error {
public:
    ScenarioError(int line, const QString& message);
    int line() const { return line_; }

private:
    int line_;
};

Scenario parseScenario(const QString& text);
Scenario loadScenario(const QString& path);   // raises ScenarioError (line 0 when unreadable)

// One fault written as in a scenario line without the word "fault", e.g. "bad-check block=2".
Fault parseFault(const QString& text);

// The text of a scan line's text part: the pen codes become characters where a character
// shows as that code, the rest \xHH; line feeds \n; a final blank \x20 so editors keep it.
QString formatScanText(const Scan& scan);
// The memory as a scenario (status, config, words, scans); parseScenario gives it back.
QString formatMemory(const PenMemory& memory);

} // namespace vellix::emulator
