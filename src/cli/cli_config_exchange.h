// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status and configuration exchange without a dialog: the pen's status record is read
// into a PenStatus, and the configuration to write comes from the command line. The fields
// follow the configuration dialog's rules: a record cut short leaves the remaining fields
// unknown, the memory in use is 100 less the free percentage, the battery level counts 34 %
// a step, and a language not chosen is sent as 0xFF.

#include "link/pen_config_exchange.h"

#include <QString>

#include <optional>

namespace vellix::cli {

struct PenStatus {
    bool answered = false;              // the pen sent its status record
    std::optional<int> mode;            // 0 capture, anything else translate
    std::optional<int> menu, text, target;
    std::optional<int> memoryInUse;     // percent
    std::optional<int> battery;         // percent
    std::optional<std::pair<int, int>> version;
};

class CliConfigExchange final : public PenConfigExchange {
public:
    const PenStatus& status() const { return status_; }
    // The record to write: mode, menu, text and target language (-1 for none).
    void setConfiguration(int mode, int menu, int text, int target);
    // The read ended without a status record.
    bool readFailed() const { return failed_; }

    void readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte) override;
    std::array<std::uint8_t, 4> configurationBytes() override { return record_; }
    void showPanel() override {}
    void closeDialog() override { failed_ = true; }

private:
    PenStatus status_;
    std::array<std::uint8_t, 4> record_{0, 0, 0, 0xFF};
    bool failed_ = false;
};

} // namespace vellix::cli
