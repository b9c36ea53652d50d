// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults the emulated pen can be told to make, so that the program's error paths can be
// tried on purpose. Block faults aim at one record of a fetch (a text block, or a kept-word
// record when kept words are fetched), counted from 1 in the order the pen sends them;
// they affect that record's first `times` sendings in the run, so a repeat can succeed.

#include <QString>
#include <cstdint>
#include <vector>

namespace vellix::emulator {

struct Fault {
    enum class Kind {
        BadCheck, // the record's check byte is wrong
        Drop,     // one byte of the record is left out (block/byte), or any byte by chance (rate)
        Extra,    // one byte is put in before byte `byte` (block/byte), or after any byte by chance (rate)
        Noise,    // any byte has one bit flipped by chance (rate)
        NoAnswer, // the pen ignores a command byte (with its parameter bytes)
        Hangup,   // the pen closes the line: during a record (block/byte) or on a command
    };
    Kind kind = Kind::BadCheck;
    int block = 0;          // 1.. for block faults; 0 when the fault is by rate or by command
    int byte = 0;           // offset in the record, 0 is the 0x84 header
    int value = -1;         // the extra byte; -1 picks one at random
    int command = -1;       // command byte for NoAnswer and Hangup on a command
    int times = 1;          // sendings or commands affected; -1 every one
    double rate = 0.0;      // chance per byte for the random kinds

    bool operator==(const Fault&) const = default;
};

QString faultKindName(Fault::Kind kind);

struct FaultPlan {
    std::vector<Fault> faults;
    std::uint64_t seed = 1;
    bool operator==(const FaultPlan&) const = default;
};

} // namespace vellix::emulator
