// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One soak run, drawn from its seed before it starts: what the pen holds and how it answers,
// the faults it makes, the settings the program runs with, the text the window holds, and
// the commands the user gives. The same seed always gives the same plan.

#include "pen-emulator/scenario.h"
#include "settings/pc_settings.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vellix::soak {

enum class CommandKind { Fetch, Erase, ReadStatus, WriteConfiguration };
QString commandName(CommandKind kind);

// The kinds of fault a run can carry, for the tallies.
enum class FaultKind {
    BadCheck,            // a block with a wrong check byte
    DroppedByte,         // one byte of a block lost
    ExtraByte,           // one byte too many inside a block
    NoiseBetweenBlocks,  // a stray byte before a block's header
    LineNoise,           // bits flipped at random
    DroppedBytes,        // bytes lost at random
    ExtraBytes,          // stray bytes at random
    LateAnswers,         // every answer comes late
    LateFirstBlock,      // the first block comes late
    LateErase,           // the erase takes longer than the first look for its end
    PenStopsAnswering,   // the pen ignores acknowledgements and repeat requests
    AckNotHeard,         // the pen misses an acknowledgement and sends the block again
    PenFoundLate,        // the pen ignores the first searches
    StatusNotAnswered,   // the pen ignores the status request
    ConfigNotConfirmed,  // the pen ignores the configuration
    EraseNeverEnds,      // the pen never reports the end of the erase
    WriteBackNotAnswered,// the pen ignores the start of the kept-word write-back
    HangupMidTransfer,   // the line drops inside a block
    HangupOnCommand,     // the line drops when a command comes
    DeviceGoneAndBack,   // the device disappears at some moment and comes back
    Count
};
QString faultKindName(FaultKind kind);

struct PlannedFault {
    FaultKind kind;
    QString text; // in the emulator's own fault syntax, or what the soak does
};

struct PlannedCommand {
    CommandKind kind = CommandKind::Fetch;
    // Fetch: where the user leaves the caret, and whether a selection follows it (resolved
    // against the text when the command is given).
    bool moveCaret = false;
    std::uint32_t caretPick = 0;
    bool selectText = false;
    std::uint32_t selectionPick = 0;
    bool eraseAnswer = true;        // the erase question
    bool autoDeleteAnswer = false;  // the erase question after a fetch, with AutoLoeschen on
    // WriteConfiguration: the dialog as the user leaves it before OK (-1: no selection).
    bool translate = false;
    int menu = 0;
    int source = 0;
    int target = 1;
    // The device disappears this long after the command is given (-1: it stays) and comes
    // back after replugAfterMs.
    int unplugAtMs = -1;
    int replugAfterMs = 0;
};

struct RunPlan {
    std::uint64_t seed = 0;
    emulator::Scenario scenario;  // the pen with its timing and the faults it makes
    PcSettings settings;
    QString initialText;          // lines separated by '\n'
    std::vector<PlannedCommand> commands;
    std::vector<PlannedFault> faults;
};

RunPlan makeRunPlan(std::uint64_t seed);

// The pen after it was switched off and on: the same memory, prompt answers, no faults.
emulator::Scenario cleanScenario(const emulator::PenMemory& memory);

// A few lines for a report: the pen, the settings, the commands and the faults.
QString describePlan(const RunPlan& plan);

} // namespace vellix::soak
