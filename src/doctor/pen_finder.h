// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looking for the pen on the serial devices present. A probe sends the pen's greeting (the
// byte the link's search sends, 0x00) at the search speed and takes the pen's answer 0x80 as
// the only proof; it never sends anything else, so a device that is not the pen sees one
// zero byte at most. Devices that another program uses are left alone.

#include "doctor/system_roots.h"
#include "link/com_port_interface.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vellix::doctor {

// Opens one device as a port and asks for the pen.
class PenProber {
public:
    using PortFactory = std::function<std::unique_ptr<ComPortInterface>(const QString& device)>;
    using Wait = std::function<void(int ms)>;

    static constexpr std::uint8_t kGreeting = 0x00;
    static constexpr std::uint8_t kPenPresent = 0x80;
    static constexpr int kSearchBaud = 300;
    // The link gives the pen 350 ms for its answer; a probe gives it as much again for the
    // first open of a device.
    static constexpr int kAnswerMs = 700;

    // The port of the pen link on a device (even parity, DTR off), and a real sleep.
    static PortFactory serialPortFactory();
    static Wait sleepWait();

    PenProber(PortFactory factory, Wait wait);

    // True when the pen answered the greeting at one of the speeds (tried in turn). A device
    // that cannot be opened or fails on the way gives false.
    bool probe(const QString& device, const QList<int>& speeds = {kSearchBaud}) const;

    // Every speed of the link's speed table, for the doctor's "at any speed".
    static QList<int> allSpeeds();

private:
    bool probeAt(ComPortInterface& port, int baud) const;

    PortFactory factory_;
    Wait wait_;
};

struct PenCandidate {
    QString device;     // the path to write into the settings (by-id when it has one)
    QString label;      // what the user sees
    bool skip = false;  // another program uses it: a probe could disturb it
};

// The serial devices present as candidates, those in use marked to be skipped.
QList<PenCandidate> penCandidates(const SystemRoots& roots);

// Whether another program uses the device now (has it open, or holds its lock).
bool deviceInUse(const SystemRoots& roots, const QString& device);

// Probes the candidates one by one, so that a window can show progress and stop between
// two of them; stops at the first that answers.
class PenFinder {
public:
    PenFinder(QList<PenCandidate> candidates, const PenProber& prober);

    bool finished() const { return found_.has_value() || next_ >= candidates_.size(); }
    int nextIndex() const { return next_; }
    const QList<PenCandidate>& candidates() const { return candidates_; }
    // Probes the next candidate (or skips it); returns its index.
    int step();
    // Index of the candidate that answered.
    std::optional<int> found() const { return found_; }

private:
    QList<PenCandidate> candidates_;
    const PenProber& prober_;
    int next_ = 0;
    std::optional<int> found_;
};

} // namespace vellix::doctor
