// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_link.h"

#include "link/com_port_error.h"
#include "link/com_port_interface.h"
#include "link/link_clock.h"
#include "link/port_messages.h"
#include "platform/error.h"

#include <algorithm>

namespace vellix {

namespace {

struct SpeedRow {
    std::int32_t baud;
    int waitBase; // ms at background load 1
};

constexpr SpeedRow kSpeeds[9] = {
    {300, 450}, {1200, 100}, {2400, 100}, {4800, 50}, {9600, 25},
    {19200, 12}, {38400, 6}, {57600, 3}, {115200, 1},
};

} // namespace

PenLink::PenLink(std::unique_ptr<ComPortInterface> port, LinkFrontend& frontend,
                 std::function<PcSettings()> settings, LinkClock* clock, QObject* parent)
    : QObject(parent),
      com(std::move(port)),
      Timer1(new LinkTimer(this)),
      frontend_(&frontend),
      settings_(std::move(settings)),
      clock_(clock ? *clock : systemLinkClock())
{
    setObjectName(QStringLiteral("PenLink"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    // The transfer states run on 1 ms delays; a coarse timer would stretch every block.
    Timer1->setTimerType(Qt::PreciseTimer);

    f_.waitFactor = static_cast<std::uint16_t>(kSpeeds[f_.speedIndex].waitBase * 3);
    waitBase_ = kSpeeds[f_.speedIndex].waitBase;
}

PenLink::~PenLink() = default;

void PenLink::FormCreate()
{
    const PcSettings s = settings_();
    // The index is the first character of the chosen speed entry "0; 300" .. "8; 115200".
    // Without a choice the speed of the last set-up stays.
    if (s.speedIndex >= 0 && s.speedIndex <= 8) {
        f_.speedIndex = static_cast<std::uint8_t>(s.speedIndex);
        f_.baudRate = kSpeeds[s.speedIndex].baud;
        waitBase_ = kSpeeds[s.speedIndex].waitBase;
    }
    f_.waitFactor = static_cast<std::uint16_t>(waitBase_ * std::clamp(s.last, 1, 40));

    if (s.autoLoad && text().textLength() == 0) {
        TextInputClosed closed(*frontend_);
        f_.keepMode = false;
        startConnection(StartFetch);
    }
}

void PenLink::FormDestroy()
{
    Timer1->stop();
    restoreWithdrawnBlock();
    text().commit();
    if (!com || !com->isOpen())
        return;
    try {
        com->sendByte(0x01);
    } catch (const std::exception&) {
        // The program is ending; a pen that cannot be told simply times out.
    }
    try {
        com->close();
    } catch (const std::exception&) {
    }
}

void PenLink::startConnection(int command)
{
    frontend_->setLinkStatusDetail(QString());
    portFailed_ = false;
    Timer1->setInterval(1);
    Timer1->Tag = Start;
    Tag = command;
    Timer1->start();
}

void PenLink::B_TavikClick()
{
    TextInputClosed closed(*frontend_);
    frontend_->deleteSelection(); // the fetched text takes the selection's place
    f_.keepMode = false;
    startConnection(StartFetch);
}

void PenLink::TavikLoeschenClick()
{
    if (!frontend_->askQuestion(frontend_->mainWord(QStringLiteral("@delTavik"))))
        return;
    if (settings_().uebersetzungszeilen == 0) {
        startConnection(Erase);
    } else {
        // Fetch the kept words first; the erase follows the end of that fetch.
        transli.clear();
        f_.keepMode = true;
        startConnection(StartFetch);
    }
}

void PenLink::UebertragungAbbrechenClick()
{
    frontend_->setLinkStatusDetail(QString());
    try {
        if (com->isOpen())
            com->sendByte(0x01);
    } catch (const std::exception&) {
        // Cancelling must work even when the port does not.
    }
    Timer1->Tag = Offline;
    // At once, not after whatever delay the interrupted state had chosen.
    Timer1->setInterval(1);
    Timer1->start();
}

void PenLink::startReadConfiguration()
{
    startConnection(ReadStatus);
}

void PenLink::startWriteConfiguration()
{
    startConnection(WriteConfiguration);
}

void PenLink::cancelConfiguration()
{
    Timer1->Tag = Offline;
}

void PenLink::Timer1Timer()
{
    // A tick lets window messages run while it waits; a timer event that arrives meanwhile
    // (after a cancel re-enabled the timer) must not start a second tick inside this one.
    if (inTick_)
        return;
    inTick_ = true;
    frontend_->focusText();
    Timer1->stop();
    const int state = Timer1->Tag;
    const std::int64_t dueMicros = pollDueTime(state);
    lineAheadMs_ = 0;
    try {
        runState(state);
        // Text waiting for the window goes in while the link has to wait for the pen anyway.
        text().commitIfDue(std::max(Timer1->interval(), lineAheadMs_));
        if (Tag != kIdle)
            armTimer(state, dueMicros);
    } catch (const ComPortError& e) {
        failTick(comPortErrorMessage(e));
    } catch (const Error& e) {
        failTick(e.message());
    } catch (const std::exception& e) {
        failTick(QString::fromLocal8Bit(e.what()));
    }
    inTick_ = false;
}

namespace {

// The states that look again and again whether a part from the pen is complete.
bool isPollState(int state)
{
    return state == PenLink::TextBlock || state == PenLink::KeptWordRecord;
}

// A poll later than this after its time starts a new schedule (a modal message ran, say).
constexpr std::int64_t kMaxPollCatchUpMicros = 100000;

} // namespace

std::int64_t PenLink::pollDueTime(int state)
{
    const std::int64_t now = clock_.nowMicros();
    const std::int64_t armed = armedDueMicros_;
    armedDueMicros_ = -1;
    if (!isPollState(state) || armed < 0)
        return now;
    if (armed > now && armed - now < 1000) {
        // The timer counts whole milliseconds and may come a fraction of one early.
        clock_.waitUntilMicros(armed);
        return armed;
    }
    return armed <= now && now - armed < kMaxPollCatchUpMicros ? armed : now;
}

void PenLink::armTimer(int state, std::int64_t dueMicros)
{
    // A poll of the same part is due one delay after the poll before was due, not after it
    // ended: the time the machine took to wake the link up, or a repaint in between, is not
    // added to every look at the line. Polls that were missed are not made up. Every other
    // delay counts from the end of the tick, as the state asked.
    const std::int64_t now = clock_.nowMicros();
    const std::int64_t interval = std::int64_t(Timer1->interval()) * 1000;
    if (Timer1->Tag == state && isPollState(state) && interval > 0) {
        std::int64_t next = dueMicros + interval;
        if (next < now)
            next += ((now - next) / interval + 1) * interval;
        armedDueMicros_ = next;
        Timer1->start(static_cast<int>((next - now) / 1000));
    } else {
        armedDueMicros_ = now + interval;
        Timer1->start();
    }
}

void PenLink::failTick(const QString& detail)
{
    Timer1->stop();
    restoreWithdrawnBlock();
    text().commit();
    // A port that failed is closed, so that the next command opens it afresh instead of
    // failing again on a stale device (a pen unplugged and plugged in again).
    try {
        com->close();
    } catch (const std::exception&) {
    }
    frontend_->setLinkStatus(QStringLiteral("COM PORT ?"));
    frontend_->setLinkStatusDetail(detail);
    Timer1->Tag = Offline;
    portFailed_ = true;
}

void PenLink::setState(int state, int intervalMs)
{
    Timer1->Tag = state;
    Timer1->setInterval(intervalMs);
}

void PenLink::status(const QString& text)
{
    frontend_->setLinkStatus(text);
}

bool PenLink::waitForByte()
{
    for (int check = 1; check < 10000; ++check) {
        if (com->byteReady())
            return true;
        clock_.waitStep();
    }
    return com->byteReady();
}

void PenLink::runState(int state)
{
    switch (state) {
    case Start: stateStart(); break;
    case Find: stateFind(); break;
    case Connect: stateConnect(); break;
    case ReadStatus: stateReadStatus(); break;
    case StatusRecord: stateStatusRecord(); break;
    case WriteConfiguration: stateWriteConfiguration(); break;
    case WaitForAcknowledgement: stateWaitForAcknowledgement(); break;
    case StartFetch: stateStartFetch(); break;
    case SpeedChange: stateSpeedChange(); break;
    case BlockHeader: stateBlockHeader(); break;
    case TextBlock: stateTextBlock(); break;
    case KeptWordRecord: stateKeptWordRecord(); break;
    case Acknowledge: stateAcknowledge(); break;
    case Repeat: stateRepeat(); break;
    case Erase: stateErase(); break;
    case EraseRunning: stateEraseRunning(); break;
    case WriteBackKeptWords: stateWriteBackKeptWords(); break;
    case KeptWordsExchange: stateKeptWordsExchange(); break;
    case Offline: stateOffline(); break;
    default: stateUnknown(); break;
    }
}

} // namespace vellix
