// A whole fetch of a 60,000-character pen (1,000 scans of 60 characters, attributes changing
// every few characters, separator blank) from the paced emulator, at 115200 and 9600 Bd.
//
// measured   wall time from the fetch command to the link's return to off-line, with the
//            real serial port on a pseudo-terminal and vellix-pen-emulator --paced running as
//            a process of its own
// floor      the same link states in simulated time with ticks that cost nothing, against
//            the emulator's own pen model with its pacing: the time the protocol itself
//            needs (delays of the states, bytes at the line speed)
// ratio      measured / floor (goal: at most 1.05)
// cpu        CPU time of this process (user interface and serial threads) over the measured
//            fetch, as a share of its wall time (goal: at most 20 % at 115200 Bd)
//
// Usage: link_fetch_bench [speed index ...] (default: 8 4)

#include "bench_support.h"
#include "link/com_port_interface.h"
#include "link/link_clock.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_protocol.h"
#include "pen-emulator/scenario.h"
#include "platform/error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <deque>

using namespace vellix;
using namespace vellix::bench;
using namespace vellix::emulator;

namespace {

constexpr int kScans = 1000;
constexpr int kScanLength = 60;

QString scenarioText()
{
    QString text = QStringLiteral("timing paced=yes\n");
    const auto bodies = makeScanBodies(kScans, kScanLength);
    for (const auto& body : bodies) {
        QString chars, qualities, sizes;
        for (int i = 0; i < kScanLength; ++i) {
            const std::uint8_t code = body[2 * i], attr = body[2 * i + 1];
            chars += code == 0xE4 ? QStringLiteral("ä") : QString(QChar(code));
            qualities += QChar('0' + (attr >> 6));
            sizes += QChar('0' + (attr & 3));
        }
        text += QStringLiteral("scan quality=%1 size=%2 | %3\n").arg(qualities, sizes, chars);
    }
    return text;
}

PcSettings fetchSettings(int speedIndex)
{
    PcSettings s;
    s.autoLoad = false;
    s.autoSave = false;
    s.comPortIndex = 0;
    s.speedIndex = speedIndex;
    s.trennzeichenIndex = 1;
    s.showFarbe = true;
    return s;
}

// The emulator's pen model as the link's port, in simulated time: the program's bytes reach
// the pen when they are sent (a pseudo-terminal does not pace them), the pen's bytes arrive
// when the pen's pacing lets them leave.
class ProtocolPort : public ComPortInterface {
public:
    explicit ProtocolPort(const Scenario& scenario) : pen_(scenario) {}

    void setComNumber(std::uint16_t n) override { com_ = n; }
    std::uint16_t comNumber() const override { return com_; }
    void setBaud(std::int32_t baud) override { baud_ = baud; }
    std::int32_t baud() const override { return baud_; }
    void open() override { open_ = true; input_.clear(); }
    void close() override { open_ = false; input_.clear(); }
    bool isOpen() const override { return open_; }
    std::uint16_t bytesWaiting() const override { return open_ ? input_.size() : 0; }
    bool byteReady() const override { return bytesWaiting() > 0; }
    std::uint8_t peekByte(std::uint16_t n) const override
    {
        if (n == 0 || n > input_.size())
            throw Error(QStringLiteral("Buffer is empty"));
        return input_[n - 1];
    }
    std::uint8_t readByte() override
    {
        const std::uint8_t b = peekByte(1);
        input_.pop_front();
        return b;
    }
    void sendByte(std::uint8_t byte) override
    {
        const char c = static_cast<char>(byte);
        pen_.receive(QByteArrayView(&c, 1), now);
    }
    void flushInput() override { input_.clear(); }
    void flushOutput() override {}

    void advanceTo(Time t)
    {
        now = t;
        for (const WireByte& w : pen_.takeDue(t))
            if (open_ && !w.hangup)
                input_.push_back(w.value);
    }

    Time now{};

private:
    PenProtocol pen_;
    std::deque<std::uint8_t> input_;
    std::uint16_t com_ = 0;
    std::int32_t baud_ = 300;
    bool open_ = false;
};

class SimulatedClock : public LinkClock {
public:
    explicit SimulatedClock(ProtocolPort& port) : port_(port) {}
    std::int64_t nowMs() override { return port_.now.count() / 1000000; }
    void processEvents() override {}
    void waitStep() override { port_.advanceTo(port_.now + std::chrono::microseconds(10)); }

private:
    ProtocolPort& port_;
};

double floorSeconds(const Scenario& scenario, int speedIndex, int* chars)
{
    BenchHost host;
    auto owned = std::make_unique<ProtocolPort>(scenario);
    ProtocolPort& port = *owned;
    SimulatedClock clock(port);
    const PcSettings settings = fetchSettings(speedIndex);
    T_RS232 link(std::move(owned), host, [&] { return settings; }, &clock);
    QObject::disconnect(link.Timer1, nullptr, &link, nullptr);
    link.FormCreate();
    link.B_TavikClick();
    while (link.Timer1->isActive()) {
        port.advanceTo(port.now + std::chrono::milliseconds(link.Timer1->interval()));
        link.Timer1Timer();
    }
    *chars = link.charsLoaded();
    return std::chrono::duration<double>(port.now).count();
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    int chars = 0;
    QString status;
};

Measured measure(const QString& scenarioPath, int speedIndex)
{
    QProcess emulator;
    emulator.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-pen-emulator"));
    emulator.setArguments({QStringLiteral("--quiet"), scenarioPath});
    emulator.start();
    if (!emulator.waitForReadyRead(10000))
        throw Error(QStringLiteral("vellix-pen-emulator did not start: ") + emulator.errorString());
    const QString device = QString::fromLocal8Bit(emulator.readLine()).trimmed();

    BenchHost host;
    auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    port->setDeviceResolver([device](int) { return device; });
    const PcSettings settings = fetchSettings(speedIndex);
    Measured m;
    {
        T_RS232 link(std::move(port), host, [&] { return settings; });
        link.FormCreate();
        QApplication::processEvents();
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        link.B_TavikClick();
        while (link.running() || link.Timer1->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m.seconds = wall.nsecsElapsed() / 1e9;
        m.cpuSeconds = processCpuSeconds() - cpu0;
        m.chars = link.charsLoaded();
        m.status = host.status->text();
    }
    emulator.terminate();
    emulator.waitForFinished(5000);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> speeds;
    for (int i = 1; i < argc; ++i)
        speeds.push_back(std::atoi(argv[i]));
    if (speeds.empty())
        speeds = {8, 4};

    const QString text = scenarioText();
    QTemporaryFile file;
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "cannot write the scenario\n");
        return 1;
    }
    const Scenario scenario = parseScenario(text);
    static const int kBaud[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

    std::printf("%8s %8s %11s %9s %7s %6s %8s %s\n", "baud", "chars", "measured s", "floor s",
                "ratio", "cpu", "peak MB", "status");
    for (int speed : speeds) {
        int floorChars = 0;
        const double floor = floorSeconds(scenario, speed, &floorChars);
        const Measured m = measure(file.fileName(), speed);
        std::printf("%8d %8d %11.2f %9.2f %7.3f %5.1f%% %8ld %s%s\n", kBaud[speed], m.chars,
                    m.seconds, floor, m.seconds / floor, 100 * m.cpuSeconds / m.seconds,
                    peakRssMb(), m.status.toLocal8Bit().constData(),
                    m.chars == floorChars ? "" : " (character counts differ!)");
        std::fflush(stdout);
    }
    return 0;
}
