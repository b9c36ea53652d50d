// SPDX-License-Identifier: GPL-3.0-or-later
// The states of the pen link, one tick each. A state sends at most a few bytes, looks at what
// the pen has sent, and leaves the next state and the delay until the next tick in Timer1.
#include "pen_link.h"

#include "language/messages.h"
#include "link/com_port_interface.h"
#include "link/link_clock.h"
#include "link/pen_config_exchange.h"
#include "platform/error.h"

#include <algorithm>
#include <vector>

namespace vellix {

namespace {

constexpr std::uint8_t kPenPresent = 0x80;
constexpr std::uint8_t kStatusRecord = 0x82;
constexpr std::uint8_t kEndOfData = 0x83; // also: erase finished, configuration taken
constexpr std::uint8_t kBlockFollows = 0x84;
constexpr std::uint8_t kReadyForWord = 0x85;
constexpr std::uint8_t kRepeatWord = 0x86;

constexpr int kMaxEraseDots = 60;

// A block whose bytes stop coming is given up after this much silence at the least; slow
// lines and a busy computer stretch it like every other wait of the transfer.
constexpr int kMinPartSilenceMs = 3000;
constexpr int kPartSilenceWaits = 20;
// How long an end marker must stand alone before it counts as the end of the data: a stray
// byte is followed by the next one within a byte time or two, and the margin covers the time
// the port takes to hand a byte on.
constexpr int kEndMarkerGraceBytes = 3;
constexpr int kEndMarkerGraceMarginMs = 50;

PenConfigExchange& requireExchange(PenConfigExchange* exchange)
{
    if (!exchange)
        throw Error(messageText(QStringLiteral("@linkNoConfigDialog")));
    return *exchange;
}

} // namespace

void PenLink::stateStart()
{
    const int port = settings_().comPortNumber();
    status(QStringLiteral("COM     ") + (port > 0 ? QString::number(port) : QString()));
    frontend_->setPenCommandsEnabled(false);
    frontend_->setAnimationVisible(LinkAnimation::Search, true);
    if (port <= 0)
        throw Error(messageText(QStringLiteral("@linkNoComPort")));
    com->setComNumber(static_cast<std::uint16_t>(port));
    com->setBaud(300);
    setState(Find, 1);
    com->open();
    com->flushInput();
    com->flushOutput();
}

void PenLink::stateFind()
{
    status(QStringLiteral("FIND"));
    com->flushInput();
    com->sendByte(0x00);
    setState(Connect, 350);
}

void PenLink::stateConnect()
{
    status(QStringLiteral("CONNECT"));
    if (com->byteReady()) {
        f_.replyByte = com->readByte();
        if (f_.replyByte == kPenPresent) {
            frontend_->setAnimationVisible(LinkAnimation::Search, false);
            setState(Tag, 1);
            return;
        }
    }
    // No pen yet: look again on a freshly opened port.
    com->close();
    setState(Start, 600);
}

void PenLink::stateReadStatus()
{
    status(QStringLiteral("CONFIGURE >"));
    com->sendByte(0x02);
    setState(StatusRecord, 600);
}

void PenLink::stateStatusRecord()
{
    PenConfigExchange& konfig = requireExchange(konfig_);
    status(QStringLiteral("CONFIGURE >>"));
    bool answered = false;
    if (com->byteReady()) {
        f_.replyByte = com->readByte();
        answered = f_.replyByte == kStatusRecord;
    }
    if (answered) {
        konfig.readStatusRecord(*com, f_.replyByte);
    } else {
        frontend_->setTitle(QStringLiteral("Vellix"));
        frontend_->showMessage(messageText(QStringLiteral("@rs232Error")));
        konfig.closeDialog();
    }
    konfig.showPanel();
    setState(Offline);
}

void PenLink::stateWriteConfiguration()
{
    PenConfigExchange& konfig = requireExchange(konfig_);
    status(QStringLiteral("CONFIGURE <"));
    const std::array<std::uint8_t, 4> record = konfig.configurationBytes();
    com->sendByte(0x03);
    for (std::uint8_t byte : record)
        com->sendByte(byte);
    f_.ackPolls = 0;
    setState(WaitForAcknowledgement, 1500);
}

void PenLink::stateWaitForAcknowledgement()
{
    f_.replyByte = 0xFF;
    if (com->byteReady())
        f_.replyByte = com->readByte();
    if (f_.replyByte == kEndOfData) {
        if (eraseSent_)
            frontend_->penErased();
        eraseSent_ = false;
        // Only the erase of an erase with kept words gives the words back; a configuration
        // write must not hand the pen the same words a second time.
        const bool writeBack = Tag == StartFetch && f_.keepMode
                               && settings_().uebersetzungszeilen != 0;
        setState(writeBack ? WriteBackKeptWords : Offline, 100);
    } else if (f_.ackPolls == 0) {
        status(QStringLiteral("ERROR"));
        frontend_->beep();
        setState(Offline, 2000);
    } else {
        --f_.ackPolls;
    }
}

void PenLink::stateStartFetch()
{
    status(QStringLiteral("> PC"));
    const PcSettings s = settings_();
    // Only a text fetch counts what it adds; fetching the kept words for an erase leaves
    // the count of the last fetch as the user saw it.
    if (!f_.keepMode)
        f_.charsLoaded = text().textLength();
    frontend_->setAnimationVisible(LinkAnimation::Copy, true);
    if (!s.showTransmit)
        frontend_->setTextWindowCollapsed(true);
    text().setWindowHidden(!s.showTransmit);
    f_.lastChar = 10;
    f_.tries = 2;
    const RenderPalette palette = RenderPalette::fromSettings(s);
    std::copy(std::begin(palette.sizeOfClass), std::end(palette.sizeOfClass), f_.sizeOfClass);
    std::copy(std::begin(palette.colorOfQuality), std::end(palette.colorOfQuality),
              f_.colorOfQuality);
    f_.blockChars = 0;
    text().beginFetch(s.schriftMonospace, s.showBold, s.showKursiv);
    if (!f_.keepMode)
        frontend_->fetchBegins();
    withdrawn_.reset();
    lastRecord_.reset();
    resentRecord_.reset();
    insertion_ = CharAttributes{};
    f_.attrByte = 0;
    beforeBlock_ = renderState();
    blockRendered_ = false;
    com->sendByte(0x04);
    com->sendByte(f_.speedIndex);
    com->sendByte(f_.keepMode ? 1 : 0);
    setState(SpeedChange, 200);
}

void PenLink::stateSpeedChange()
{
    com->setBaud(f_.baudRate);
    com->flushInput();
    clock_.processEvents();
    if (!com->isOpen())
        com->open();
    setState(BlockHeader, 2 * f_.waitFactor + 50);
}

void PenLink::stateBlockHeader()
{
    const QString length = QString::number(text().textLength());
    status(length);
    frontend_->setTitle(length);

    if (f_.tries > 8) {
        frontend_->setTitle(QStringLiteral("Vellix"));
        frontend_->reportConnectionError();
        setState(Offline);
    } else {
        // What happens when nothing valid arrives.
        setState(Repeat, f_.tries * 100);
    }

    // A reply that comes late still counts, even after the give-up above.
    if (!waitForByte())
        return;
    f_.replyByte = takeHeaderByte();
    if (f_.replyByte == kEndOfData && byteFollowsWithin(endMarkerGraceMs())
        && com->peekByte(1) == kBlockFollows) {
        // After its end of data the pen is silent until it is asked again, so an end marker
        // with a block header right behind it is a stray byte on the line. Taking it for the
        // end would lose the rest of the pen's text (or its kept words, and erase them).
        f_.replyByte = takeHeaderByte();
    }
    if (f_.replyByte == kEndOfData) {
        if (f_.keepMode) {
            transli.trim(settings_().uebersetzungszeilen);
            setState(Erase, 300);
        } else {
            endOfText();
        }
    } else if (f_.replyByte == kBlockFollows) {
        if (f_.keepMode) {
            startWaitingForPart();
            setState(KeptWordRecord, 1);
        } else if (waitForByte()) {
            f_.blockLen = takeHeaderByte();
            startWaitingForPart();
            setState(TextBlock, 1);
        }
    }
}

void PenLink::endOfText()
{
    com->sendByte(0x01);
    setState(Offline);
    // A block taken out by a repeat request that the pen answered with its end of data was
    // good: it is back before the text is counted and saved.
    restoreWithdrawnBlock();
    text().commit();
    const int length = text().textLength();
    if (length == f_.charsLoaded) {
        frontend_->setTitle(QStringLiteral("Vellix"));
        frontend_->showMessage(frontend_->noDataText());
    }
    f_.charsLoaded = length - f_.charsLoaded;

    // The pen may be erased only once what it sent is on the disk.
    const bool archived = f_.keepMode || frontend_->archiveFetch(f_.charsLoaded, f_.baudRate);
    const PcSettings s = settings_();
    if (s.autoDelete && archived && text().textLength() != 0
        && frontend_->askQuestion(frontend_->mainWord(QStringLiteral("@delTavik")))) {
        // The erase with kept words starts with the next tick.
        transli.clear();
        f_.keepMode = true;
        Timer1->setInterval(1);
        Timer1->Tag = Start;
        Tag = StartFetch;
        Timer1->start();
    }
    if (s.autoSave) {
        // A failed automatic save must not look like a port failure, nor stop the link
        // before it has gone off-line: it is reported and the connection ends as usual.
        try {
            frontend_->automaticSave();
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const Error*>(&e);
            frontend_->showError(error ? error->message() : QString::fromLocal8Bit(e.what()));
        }
    }
    Timer1->setInterval(1);
}

void PenLink::stateTextBlock()
{
    f_.blockChars = 0;
    text().markBlockStart();
    blockRendered_ = false;
    Timer1->setInterval(f_.waitFactor * f_.tries);
    if (com->bytesWaiting() <= 2 * f_.blockLen) {
        // The rest of the block needs at least ten bit times a byte on the line.
        const int missing = 2 * f_.blockLen + 1 - com->bytesWaiting();
        lineAheadMs_ = static_cast<int>(std::int64_t(missing) * 10000 / std::max(300, int(f_.baudRate)));
        // Not complete yet: look again after the interval. A pen that stopped in mid-block
        // would leave the link waiting for ever; after a long silence the block counts as
        // failed, as a bad check byte does, and is asked for again.
        if (partHasStalled())
            setState(f_.tries > 8 ? Offline : Repeat, f_.tries * 100);
        return;
    }

    // The window is disabled while the block goes in (not while the link merely looks
    // whether it is complete: toggling it costs a repaint on every poll).
    TextInputClosed closed(*frontend_);
    insertion_.color = 0; // black, whatever the check finds
    if (!textBlockCheck(*com, f_.blockLen)) {
        setState(f_.tries > 8 ? Offline : Repeat, f_.tries * 100);
        return;
    }

    std::vector<std::uint8_t> body(textBlockBodySize(f_.blockLen));
    for (std::uint8_t& byte : body)
        byte = com->readByte();
    if (withdrawn_) {
        // Another block than the one taken out: the pen had it; put it back before this one.
        if (withdrawn_->body != body) {
            text().reinsert(withdrawn_->text);
            setRenderState(withdrawn_->after);
            insertion_.color = 0;
        }
        withdrawn_.reset();
        text().markBlockStart();
    }
    const PcSettings s = settings_();
    RenderSwitches switches;
    switches.showColour = s.showFarbe;
    switches.showSize = s.showSize;
    switches.showLastBlank = s.showLastBlank;
    switches.separator = s.trennzeichenChar();
    RenderPalette palette;
    std::copy(std::begin(f_.sizeOfClass), std::end(f_.sizeOfClass), palette.sizeOfClass);
    std::copy(std::begin(f_.colorOfQuality), std::end(f_.colorOfQuality), palette.colorOfQuality);
    beforeBlock_ = renderState();
    RenderCursor cursor{f_.lastChar, f_.attrByte, insertion_};
    f_.blockChars = renderTextBlock(body, f_.blockLen, text().textLength() == 0, switches,
                                    palette, cursor, text());
    f_.lastChar = cursor.lastChar;
    f_.attrByte = cursor.attrByte;
    insertion_ = cursor.current;
    lastBody_ = std::move(body);
    blockRendered_ = true;
    setState(Acknowledge, 1);
}

void PenLink::stateKeptWordRecord()
{
    lastRecord_.reset();
    Timer1->setInterval(f_.waitFactor * f_.tries);
    const auto recordFailed = [this] {
        com->flushInput();
        if (f_.tries >= 8) {
            // Erasing now would lose the words the user asked to keep: the erase is not made.
            status(QStringLiteral("ERROR"));
            frontend_->beep();
            setState(Offline, 2000);
        } else {
            setState(Repeat);
        }
    };
    if (com->bytesWaiting() < KeptWords::kRecordSize) {
        if (partHasStalled())
            recordFailed(); // the pen stopped in mid-record
        return;
    }
    std::array<std::uint8_t, KeptWords::kRecordSize> record{};
    for (int n = 0; n < KeptWords::kRecordSize; ++n)
        record[n] = com->peekByte(static_cast<std::uint16_t>(n + 1));
    if (!KeptWords::recordCheck(record)) {
        recordFailed();
        return;
    }
    for (int n = 0; n < KeptWords::kRecordSize; ++n)
        com->readByte();
    // After a repeat request on a line silent since the acknowledgement, the record taken
    // before it, sent again: it stands once. Anything else is the next word, even one alike.
    if (!(resentRecord_ && *resentRecord_ == record)) {
        transli.store(record);
        lastRecord_ = record;
    }
    resentRecord_.reset();
    setState(Acknowledge, 1);
}

std::uint8_t PenLink::takeHeaderByte()
{
    const std::uint8_t byte = com->readByte();
    ++bytesTakenSinceAck_;
    return byte;
}

void PenLink::stateAcknowledge()
{
    f_.tries = 1;
    bytesBeforeAck_ = com->bytesWaiting();
    bytesTakenSinceAck_ = 0;
    com->sendByte(0x05);
    setState(BlockHeader, f_.waitFactor);
}

void PenLink::stateRepeat()
{
    status(QStringLiteral("> REPEAT"));
    // The pen sends again what it sent last. After a block or kept word that failed its check
    // (or stopped coming) that is the failed one, which was never taken. After one that was
    // taken and acknowledged, it is that one again when the pen missed the acknowledgement,
    // or the next one when the pen heard it and what it sent was lost. Any byte from the pen
    // since the acknowledgement shows that it heard it: what was taken stays, and whatever
    // comes next is new, however much it looks like it. Only a line that stayed silent leaves
    // it open; there a lost acknowledgement (one byte) is far likelier than a whole lost
    // record, so the record taken last is replaced by the one that comes, unless that differs
    // from it and so cannot be the same record sent again.
    const bool ackInDoubt = (blockRendered_ || lastRecord_) && !penAnsweredAcknowledgement();
    if (blockRendered_ && !ackInDoubt)
        text().markBlockStart(); // the acknowledged block stays where it is
    WrittenText removed = text().removeLastBlock();
    if (blockRendered_ && ackInDoubt) {
        withdrawn_ = WithdrawnBlock{lastBody_, std::move(removed), renderState()};
        // The block is out again: what comes next follows what stood before it, with the
        // attributes that were in force then.
        setRenderState(beforeBlock_);
    }
    blockRendered_ = false;
    if (f_.keepMode && lastRecord_ && ackInDoubt)
        resentRecord_ = lastRecord_;
    lastRecord_.reset();
    f_.blockChars = 0;
    ++f_.tries;
    // Whatever still waits belongs to the failed block (or is noise); the pen sends the
    // block again from its start, and the next header must be the first byte we read.
    com->flushInput();
    com->sendByte(0x06);
    setState(BlockHeader, 1);
}

void PenLink::stateErase()
{
    eraseSent_ = true;
    status(QStringLiteral("ERASE"));
    frontend_->setAnimationVisible(LinkAnimation::Erase, true);
    f_.eraseDots = QStringLiteral(".");
    com->setBaud(300);
    com->sendByte(0x07);
    setState(EraseRunning, 4000);
}

void PenLink::stateEraseRunning()
{
    if (f_.eraseDots.size() < kMaxEraseDots)
        f_.eraseDots += QLatin1Char('.');
    status(QStringLiteral("ERASE") + f_.eraseDots);
    f_.ackPolls = 10;
    setState(WaitForAcknowledgement, 1500);
}

void PenLink::stateWriteBackKeptWords()
{
    status(QStringLiteral("PC >"));
    f_.keptIndex = 0;
    f_.tries = 1;
    f_.keepMode = true;
    writeBackOpen_ = transli.hasWordAt(0);
    com->sendByte(0x08);
    com->sendByte(0x00);
    com->sendByte(0x01);
    setState(KeptWordsExchange, 1000);
}

void PenLink::stateKeptWordsExchange()
{
    if (!com->byteReady()) {
        if (writeBackOpen_)
            failWriteBack();
        else
            setState(Offline);
        return;
    }
    status(QStringLiteral("PC >>"));
    f_.replyByte = com->readByte();
    if (f_.replyByte == kRepeatWord && f_.keptIndex > 3) {
        f_.keptIndex -= KeptWords::kRecordSize;
        status(QStringLiteral("REPEAT >>"));
    }
    if (f_.replyByte == kReadyForWord || f_.replyByte == kRepeatWord) {
        if (!transli.hasWordAt(f_.keptIndex)) {
            com->sendByte(0x0A);
            writeBackOpen_ = false;
            setState(Offline, 100);
            return;
        }
        const auto word = transli.wordBytes(f_.keptIndex);
        com->sendByte(0x09);
        for (std::uint8_t byte : word)
            com->sendByte(byte);
        f_.keptIndex += KeptWords::kRecordSize;
    } else if (writeBackOpen_) {
        failWriteBack();
    } else {
        setState(Offline, 1000);
    }
}

void PenLink::failWriteBack()
{
    // The pen did not confirm every kept word: they may be lost, and the user must know.
    writeBackOpen_ = false;
    status(QStringLiteral("ERROR"));
    frontend_->beep();
    setState(Offline, 2000);
}

void PenLink::stateOffline()
{
    status(QStringLiteral("OFFLINE"));
    frontend_->setAnimationVisible(LinkAnimation::Copy, false);
    frontend_->setTextWindowCollapsed(false);
    restoreWithdrawnBlock();
    text().commit();
    text().setWindowHidden(false);
    frontend_->caretToStart();
    frontend_->setAnimationVisible(LinkAnimation::Erase, false);
    frontend_->setTitle(QStringLiteral("Vellix"));
    frontend_->setPenCommandsEnabled(true);
    frontend_->setAnimationVisible(LinkAnimation::Search, false);
    Tag = kIdle;
    writeBackOpen_ = false;
    eraseSent_ = false;
    // The port comes last: on a device that has gone away it fails, and the window must be
    // back to normal all the same.
    com->setBaud(300);
    // A port that was never opened (or was closed by a failure) has no pen to tell.
    if (com->isOpen())
        com->sendByte(0x01);
}

void PenLink::restoreWithdrawnBlock()
{
    // The fetch ends before the pen sent the block again: it was good, so it stays.
    if (withdrawn_)
        text().reinsert(withdrawn_->text);
    withdrawn_.reset();
}

PenLink::RenderState PenLink::renderState() const
{
    return RenderState{f_.lastChar, f_.attrByte, insertion_};
}

void PenLink::setRenderState(const RenderState& state)
{
    f_.lastChar = state.lastChar;
    f_.attrByte = state.attrByte;
    insertion_ = state.insertion;
}

void PenLink::startWaitingForPart()
{
    partWaiting_ = com->bytesWaiting();
    partSinceMs_ = clock_.nowMs();
}

bool PenLink::partHasStalled()
{
    const int waiting = com->bytesWaiting();
    const std::int64_t now = clock_.nowMs();
    if (waiting != partWaiting_) {
        partWaiting_ = waiting;
        partSinceMs_ = now;
        return false;
    }
    return now - partSinceMs_ >= partSilenceLimitMs();
}

int PenLink::partSilenceLimitMs() const
{
    return std::max(kMinPartSilenceMs, kPartSilenceWaits * int(f_.waitFactor));
}

int PenLink::endMarkerGraceMs() const
{
    // Counted in byte times at the line speed (11 bits a byte: start, eight data bits, parity
    // and stop), not in the waits of the transfer: the background load stretches those for a
    // busy computer, but the bytes come at the line's pace, and at 300 Bd with the highest
    // load the end of every fetch (and the erase after a kept-words fetch) would wait 18 s.
    const int baud = std::max(300, int(f_.baudRate));
    const int byteMs = (11000 + baud - 1) / baud;
    return kEndMarkerGraceMarginMs + kEndMarkerGraceBytes * byteMs;
}

bool PenLink::penAnsweredAcknowledgement() const
{
    return bytesTakenSinceAck_ + com->bytesWaiting() > bytesBeforeAck_;
}

bool PenLink::byteFollowsWithin(int ms)
{
    const std::int64_t until = clock_.nowMs() + ms;
    while (!com->byteReady()) {
        if (clock_.nowMs() >= until)
            return false;
        clock_.waitStep();
    }
    return true;
}

void PenLink::stateUnknown()
{
    com->flushInput();
    com->flushOutput();
    setState(Offline, 500);
}

} // namespace vellix
