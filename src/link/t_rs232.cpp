// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_rs232.h"

#include "com_port_error.h"
#include "com_port_interface.h"
#include "fetch_archiver.h"
#include "editor/rich_edit.h"
#include "link_clock.h"
#include "port_messages.h"
#include "platform/prompts.h"
#include "text_window_guard.h"

#include <QApplication>
#include <QLabel>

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

T_RS232::T_RS232(std::unique_ptr<ComPortInterface> port, LinkHost& host,
                 std::function<PcSettings()> settings, LinkClock* clock, QWidget* parent)
    : QWidget(parent),
      com(std::move(port)),
      Timer1(new LinkTimer(this)),
      Tx_leer(new QLabel(this)),
      tx_verbindungsfehler(new QLabel(this)),
      host_(host),
      settings_(std::move(settings)),
      clock_(clock ? *clock : systemLinkClock()),
      writer_(host.textWindow(), clock_)
{
    setObjectName(QStringLiteral("T_RS232"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    // The transfer states run on 1 ms delays; a coarse timer would stretch every block.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &T_RS232::Timer1Timer);

    Tx_leer->setObjectName(QStringLiteral("Tx_leer"));
    Tx_leer->setText(QStringLiteral("Im VELLIX sind keine Daten gespeichert."));
    Tx_leer->hide();
    tx_verbindungsfehler->setObjectName(QStringLiteral("tx_verbindungsfehler"));
    tx_verbindungsfehler->setText(QStringLiteral(
        "Verbindung wegen Fehler abgebrochen. Bitte Lesestift  AUS/EINSCHALTEN. "
        "Evt. Übertragungsgeschwindigkeit verringern."));
    tx_verbindungsfehler->hide();

    f_.waitFactor = static_cast<std::uint16_t>(kSpeeds[f_.speedIndex].waitBase * 3);
    waitBase_ = kSpeeds[f_.speedIndex].waitBase;
}

T_RS232::~T_RS232()
{
    FormDestroy();
}

void T_RS232::FormCreate()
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

    if (s.autoLoad && writer_.textLength() == 0) {
        TextWindowDisabled disabled(textWindow());
        f_.keepMode = false;
        startConnection(StartFetch);
    }
}

void T_RS232::FormDestroy()
{
    Timer1->stop();
    restoreWithdrawnBlock();
    writer_.commit();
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

void T_RS232::startConnection(int command)
{
    host_.setLinkStatusDetail(QString());
    portFailed_ = false;
    Timer1->setInterval(1);
    Timer1->Tag = Start;
    Tag = command;
    Timer1->start();
}

void T_RS232::B_TavikClick()
{
    TextWindowDisabled disabled(textWindow());
    if (RichEdit* text = textWindow())
        text->clearSelection(); // the fetched text takes the selection's place
    f_.keepMode = false;
    startConnection(StartFetch);
}

void T_RS232::TavikLoeschenClick()
{
    if (!eraseAllowed())
        return;
    if (!prompts().question(messageParent(), host_.mainWord(QStringLiteral("@delTavik")),
                            QStringLiteral("Vellix")))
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

void T_RS232::UebertragungAbbrechenClick()
{
    host_.setLinkStatusDetail(QString());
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

void T_RS232::startReadConfiguration()
{
    startConnection(ReadStatus);
}

void T_RS232::startWriteConfiguration()
{
    startConnection(WriteConfiguration);
}

void T_RS232::cancelConfiguration()
{
    Timer1->Tag = Offline;
}

void T_RS232::Timer1Timer()
{
    // A tick lets window messages run while it waits; a timer event that arrives meanwhile
    // (after a cancel re-enabled the timer) must not start a second tick inside this one.
    if (inTick_)
        return;
    inTick_ = true;
    focusTextWindow();
    Timer1->stop();
    const int state = Timer1->Tag;
    const std::int64_t dueMicros = pollDueTime(state);
    lineAheadMs_ = 0;
    try {
        runState(state);
        // Text waiting for the window goes in while the link has to wait for the pen anyway.
        writer_.commitIfDue(std::max(Timer1->interval(), lineAheadMs_));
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
    return state == T_RS232::TextBlock || state == T_RS232::KeptWordRecord;
}

// A poll later than this after its time starts a new schedule (a modal message ran, say).
constexpr std::int64_t kMaxPollCatchUpMicros = 100000;

} // namespace

std::int64_t T_RS232::pollDueTime(int state)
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

void T_RS232::armTimer(int state, std::int64_t dueMicros)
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

void T_RS232::failTick(const QString& detail)
{
    Timer1->stop();
    restoreWithdrawnBlock();
    writer_.commit();
    // A port that failed is closed, so that the next command opens it afresh instead of
    // failing again on a stale device (a pen unplugged and plugged in again).
    try {
        com->close();
    } catch (const std::exception&) {
    }
    host_.setLinkStatus(QStringLiteral("COM PORT ?"));
    host_.setLinkStatusDetail(detail);
    Timer1->Tag = Offline;
    portFailed_ = true;
}

void T_RS232::focusTextWindow()
{
    // Only a text window that can take the focus gets it: not while the program is
    // minimised, in the background or behind a modal dialog, nor while it is disabled.
    RichEdit* text = textWindow();
    if (!text || !text->isVisible() || !text->isEnabled())
        return;
    QWidget* top = text->window();
    if (!top->isActiveWindow() || top->isMinimized() || QApplication::activeModalWidget())
        return;
    if (!text->hasFocus())
        text->setFocus(Qt::OtherFocusReason);
}

QWidget* T_RS232::messageParent() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    RichEdit* text = textWindow();
    return text ? text->window() : nullptr;
}

void T_RS232::setState(int state, int intervalMs)
{
    Timer1->Tag = state;
    Timer1->setInterval(intervalMs);
}

void T_RS232::status(const QString& text)
{
    host_.setLinkStatus(text);
}

bool T_RS232::waitForByte()
{
    for (int check = 1; check < 10000; ++check) {
        if (com->byteReady())
            return true;
        clock_.waitStep();
    }
    return com->byteReady();
}

void T_RS232::runState(int state)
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
