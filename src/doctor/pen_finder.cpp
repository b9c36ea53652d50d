// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/pen_finder.h"

#include "doctor/device_open_check.h"
#include "doctor/process_scan.h"
#include "doctor/serial_device_scan.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"

#include <QFileInfo>
#include <QThread>

namespace vellix::doctor {

PenProber::PortFactory PenProber::serialPortFactory()
{
    // Each call makes a new pen-link port whose resolver ignores the port number and always yields
    // the captured device.
    return [](const QString& device) -> std::unique_ptr<ComPortInterface> {
        auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
        port->setDeviceResolver([device](int) { return device; });
        return port;
    };
}

PenProber::Wait PenProber::sleepWait()
{
    return [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

PenProber::PenProber(PortFactory factory, Wait wait)
    : factory_(std::move(factory)), wait_(std::move(wait))
{
}

QList<int> PenProber::allSpeeds()
{
    return {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

bool PenProber::probe(const QString& device, const QList<int>& speeds) const
{
    std::unique_ptr<ComPortInterface> port;
    try {
        port = factory_(device);
        port->setComNumber(1);
        // Speeds are tried in list order on one port and the first answer wins; an empty list
        // closes the port and gives false.
        for (int baud : speeds)
            if (probeAt(*port, baud)) {
                port->close();
                return true;
            }
        port->close();
    } catch (const std::exception&) {
        // A device that does not open or breaks on the way has no pen on it for us.
        try {
            // The port is null when the factory itself threw; an error from this close is dropped,
            // so the probe still gives false.
            if (port)
                port->close();
        } catch (const std::exception&) {
        }
    }
    return false;
}

bool PenProber::probeAt(ComPortInterface& port, int baud) const
{
    // Input is flushed after opening so that a byte left from earlier traffic is not taken for the
    // answer.
    port.setBaud(baud);
    port.open();
    port.flushInput();
    port.sendByte(kGreeting);
    constexpr int kSliceMs = 10;
    // Ten-millisecond slices up to kAnswerMs (700) give at most 70 checks; silence until then
    // means no pen at this speed.
    for (int waited = 0; waited < kAnswerMs; waited += kSliceMs) {
        wait_(kSliceMs);
        if (port.byteReady())
            // The first byte decides, as in the link's own search: anything else than the
            // pen's answer is another device talking.
            return port.readByte() == kPenPresent;
    }
    return false;
}

bool deviceInUse(const SystemRoots& roots, const QString& device)
{
    // A known holder answers without opening the device; of the open check only Busy and Locked
    // count, so a missing or denied device is not in use.
    if (!processesUsing(roots, device).isEmpty())
        return true;
    const OpenOutcome outcome = tryOpenDevice(device).outcome;
    return outcome == OpenOutcome::Busy || outcome == OpenOutcome::Locked;
}

QList<PenCandidate> penCandidates(const SystemRoots& roots)
{
    QList<PenCandidate> candidates;
    for (const SerialDeviceInfo& d : scanSerialDevices(roots)) {
        PenCandidate c;
        c.device = d.byIdPath.isEmpty() ? d.path : d.byIdPath;
        c.label = d.isUsb() ? d.name + QStringLiteral(" – ") + d.description() : d.name;
        // The in-use check takes the node path, while device may be the by-id link.
        c.skip = deviceInUse(roots, d.path);
        candidates.append(c);
    }
    return candidates;
}

PenFinder::PenFinder(QList<PenCandidate> candidates, const PenProber& prober)
    : candidates_(std::move(candidates)), prober_(prober)
{
}

int PenFinder::step()
{
    if (finished())
        return -1;
    // next_ moves on before the probe, so a skipped or silent candidate is never tried again; a
    // found index makes finished() true.
    const int index = next_++;
    const PenCandidate& c = candidates_.at(index);
    if (!c.skip && prober_.probe(c.device))
        found_ = index;
    return index;
}

} // namespace vellix::doctor
