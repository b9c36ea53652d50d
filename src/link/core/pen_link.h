// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen link without windows. Every exchange with the pen runs as a timer-driven state
// machine: each tick of Timer1 runs one state, which sends at most a few bytes, looks at what
// the pen has sent, and chooses the next state (Timer1->Tag) and the delay until the next tick
// (Timer1->interval()). Tag holds the pending command: the state to enter once the pen has
// answered, or kIdle.
//
// Everything the link shows, asks or writes goes through a LinkFrontend; the settings are read
// from a live snapshot at the moment they are needed, and time comes from a LinkClock, so tests
// drive the ticks in simulated time. The owner connects Timer1 to Timer1Timer().

#include "link/kept_words.h"
#include "link/text_block.h"
#include "link_frontend.h"
#include "settings/pc_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellix {

class ComPortInterface;
class LinkClock;
class PenConfigExchange;

// The link timer; its Tag holds the link state.
class LinkTimer : public QTimer {
    Q_OBJECT
public:
    using QTimer::QTimer;
    int Tag = 0;
};

// The link's variables: the window's fields and the values kept between ticks.
struct LinkFields {
    std::uint8_t lastChar = 10;     // last character taken from a text block, after mapping
    QString eraseDots;              // dots after "ERASE", at most 60
    std::uint8_t ackPolls = 0;      // polls left while waiting for the 0x83 acknowledgement
    std::int32_t keptIndex = 0;     // kept-words line to send next in the write-back
    std::int32_t baudRate = 38400;  // line speed of the fetch
    std::uint8_t speedIndex = 6;    // sent to the pen
    bool keepMode = false;          // this connection fetches the kept words for an erase
    std::uint16_t waitFactor = 18;  // wait of the transfer states in ms
    int sizeOfClass[4] = {8, 10, 12, 16};
    ColorRef colorOfQuality[4] = {255, 32768, 16711680, 0};
    std::int32_t charsLoaded = 0;   // during a fetch the length before it, then the count added

    std::uint8_t replyByte = 0;     // last reply byte taken from the pen
    std::int32_t blockLen = 0;      // L of the text block being received
    std::uint8_t tries = 0;         // try counter of the current block
    std::uint8_t attrByte = 0;      // attribute byte of the character being rendered
    // Characters the most recent block put into the text window. Wide enough for a block
    // of 255 characters and its separator.
    std::int32_t blockChars = 0;
};

class PenLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdle = 9999;

    // Link states, named after the wire bytes they send or wait for.
    enum State : int {
        Offline = 1,
        ReadStatus = 2,
        WriteConfiguration = 3,
        StartFetch = 4,
        Acknowledge = 5,
        Repeat = 6,
        Erase = 7,
        WriteBackKeptWords = 8,
        Find = 0,
        Connect = 128,
        StatusRecord = 130,
        WaitForAcknowledgement = 131,
        BlockHeader = 132,
        KeptWordsExchange = 133,
        Start = 1001,
        SpeedChange = 1002,
        TextBlock = 1004,
        EraseRunning = 1007,
        KeptWordRecord = 1008,
    };

    // `com` is the port set up for the pen (even parity, not opened yet); `settings` gives
    // the live settings; `clock` is the system clock unless a test gives its own.
    PenLink(std::unique_ptr<ComPortInterface> com, LinkFrontend& frontend,
            std::function<PcSettings()> settings, LinkClock* clock = nullptr,
            QObject* parent = nullptr);
    ~PenLink() override;

    void setConfigExchange(PenConfigExchange* exchange) { konfig_ = exchange; }
    PenConfigExchange* configExchange() const { return konfig_; }
    // Another frontend and source of settings (the link moves to a thread of its own).
    void setFrontend(LinkFrontend& frontend) { frontend_ = &frontend; }
    void setSettingsSource(std::function<PcSettings()> settings) { settings_ = std::move(settings); }

    // Components.
    std::unique_ptr<ComPortInterface> com;
    LinkTimer* Timer1;
    KeptWords transli;
    int Tag = kIdle; // pending command

    // Handlers.
    void FormCreate();  // speed set-up and the automatic fetch
    void FormDestroy(); // ends an open connection and closes the port
    void Timer1Timer(); // one tick

    // Commands.
    void B_TavikClick();               // fetch the text
    void TavikLoeschenClick();         // erase the pen, after the question
    void UebertragungAbbrechenClick(); // cancel
    void startReadConfiguration();     // the configuration dialog was activated
    void startWriteConfiguration();    // the configuration dialog's OK
    void cancelConfiguration();        // the configuration dialog's Cancel

    // The connection doctor and device watching (t_rs232_device.cpp).
    // Closes the port so that another opener may have the device; false while a
    // connection runs, which is then left alone.
    bool releasePort();
    // The device of the chosen port has appeared: a command that failed for want of it
    // starts again if it was a fetch, else the link goes off-line and clears "COM PORT ?".
    void deviceReturned();
    // The device of the chosen port has gone: an idle link says "COM PORT ?" at once.
    void deviceGone();

    int charsLoaded() const { return f_.charsLoaded; }
    const LinkFields& fields() const { return f_; }
    int state() const { return Timer1->Tag; }
    bool running() const { return Tag != kIdle; }

private:
    // What one block leaves behind for the next: the last character (for the separator rule),
    // the last attribute byte and the insertion attributes in force.
    struct RenderState {
        std::uint8_t lastChar = 10;
        std::uint8_t attrByte = 0;
        CharAttributes insertion;
    };

    void startConnection(int command);
    void runState(int state);
    void failTick(const QString& detail);
    // When the tick of `state` that starts now counts as due, and the timer started after it.
    std::int64_t pollDueTime(int state);
    void armTimer(int state, std::int64_t dueMicros);
    void setState(int state) { Timer1->Tag = state; }
    void setState(int state, int intervalMs);
    void status(const QString& text);
    bool waitForByte();
    FetchedText& text() { return frontend_->fetchedText(); }

    // State bodies (t_rs232_states.cpp).
    void stateStart();
    void stateFind();
    void stateConnect();
    void stateReadStatus();
    void stateStatusRecord();
    void stateWriteConfiguration();
    void stateWaitForAcknowledgement();
    void stateStartFetch();
    void stateSpeedChange();
    void stateBlockHeader();
    void endOfText();
    void stateTextBlock();
    void stateKeptWordRecord();
    void stateAcknowledge();
    void stateRepeat();
    void stateErase();
    void stateEraseRunning();
    void stateWriteBackKeptWords();
    void stateKeptWordsExchange();
    void stateOffline();
    void stateUnknown();
    void restoreWithdrawnBlock();
    RenderState renderState() const;
    void setRenderState(const RenderState& state);
    void startWaitingForPart();
    bool partHasStalled();
    int partSilenceLimitMs() const;
    bool byteFollowsWithin(int ms);
    bool penAnsweredAcknowledgement() const;
    std::uint8_t takeHeaderByte();
    int endMarkerGraceMs() const;
    void failWriteBack();

    LinkFrontend* frontend_;
    std::function<PcSettings()> settings_;
    LinkClock& clock_;
    PenConfigExchange* konfig_ = nullptr;
    LinkFields f_;
    CharAttributes insertion_; // colour and size in force for the next fetched character

    // A repeat request after an acknowledged block, with the line silent since the
    // acknowledgement, cannot tell whether the pen missed the acknowledgement (it sends that
    // block again) or heard it and the whole next block was lost (it sends the next one). The
    // acknowledged block is taken out as the repeat asks, but kept here, so that it comes back
    // when the pen sends something else or the fetch ends. When the pen sent anything at all
    // after the acknowledgement, it heard it: the block stays and nothing is kept aside.
    struct WithdrawnBlock {
        std::vector<std::uint8_t> body;
        WrittenText text;
        RenderState after;                 // the state once it is back in
    };
    std::optional<WithdrawnBlock> withdrawn_;
    std::vector<std::uint8_t> lastBody_;   // body of the block rendered last
    // The state before the block rendered last: a block sent again in its place gets the same
    // separator decision and starts from the same attributes as the first time.
    RenderState beforeBlock_;
    bool blockRendered_ = false;           // a block went in since the last mark
    // A block or kept-word record whose bytes stop coming: when the waiting count last grew.
    int partWaiting_ = -1;
    std::int64_t partSinceMs_ = 0;
    // The kept-word write-back ends with 0x0A; leaving it otherwise with words still to
    // confirm is a failure the user must see.
    bool writeBackOpen_ = false;
    // An erase command went to the pen and its acknowledgement is awaited.
    bool eraseSent_ = false;
    // The same for kept words: the record stored last, and after a repeat request on a line
    // silent since its acknowledgement the record that a resend would repeat.
    std::optional<std::array<std::uint8_t, 4>> lastRecord_;
    std::optional<std::array<std::uint8_t, 4>> resentRecord_;
    // Whether the pen answered the last acknowledgement: bytes already waiting when it went
    // out came before it; a byte beyond them, taken or still waiting, is the pen's answer.
    int bytesBeforeAck_ = 0;
    int bytesTakenSinceAck_ = 0;
    int waitBase_ = 6;
    // When the tick the timer was last started for is due (microseconds of the link's clock);
    // polls keep to their schedule from it. -1 while none is.
    std::int64_t armedDueMicros_ = -1;
    // Time the pen still needs to send the rest of the part being received, as the last tick
    // found it; 0 when the link is not waiting for one.
    int lineAheadMs_ = 0;
    bool inTick_ = false;
    // The last tick failed on the port ("COM PORT ?") and no command has started since.
    bool portFailed_ = false;
};

} // namespace vellix
