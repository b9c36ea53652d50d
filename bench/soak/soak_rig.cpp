// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_rig.h"

#include "editor/rich_edit.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_konfig.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_emulator.h"
#include "platform/error.h"
#include "recording_port.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

namespace vellix::soak {

namespace {

using Clock = std::chrono::steady_clock;

bool isSearchState(int state)
{
    return state == T_RS232::Start || state == T_RS232::Find || state == T_RS232::Connect;
}

bool isTransferState(int state)
{
    switch (state) {
    case T_RS232::StartFetch:
    case T_RS232::SpeedChange:
    case T_RS232::BlockHeader:
    case T_RS232::TextBlock:
    case T_RS232::KeptWordRecord:
    case T_RS232::Acknowledge:
    case T_RS232::Repeat:
        return true;
    default:
        return false;
    }
}

// When a stalled link is cancelled, and when the device comes back after a hang-up of its
// own: a user is neither prompt nor regular about it.
// The link gives up a block whose bytes stop coming by itself after a few seconds of
// silence; a user who waits longer than this in one block has met a link that does not.
constexpr std::int64_t kBlockStallMs = 10000;
constexpr std::int64_t kNoProgressMs = 25000;
constexpr std::int64_t kSearchMs = 15000;
constexpr std::int64_t kCommandLimitMs = 90000;
constexpr std::int64_t kCancelAgainMs = 3000;
constexpr std::int64_t kGiveUpMs = 150000;
constexpr int kMostCancels = 8;

} // namespace

SoakRig::SoakRig()
{
    if (!dir_.isValid())
        throw Error(QStringLiteral("no temporary folder for the soak"));
    devicePath_ = dir_.filePath(QStringLiteral("pen"));
    host_ = std::make_unique<SoakHost>(dir_.path());

    auto serial = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    // The pen always appears under the same name, as a device node named after the
    // adapter does; the emulator behind it changes.
    const QString path = devicePath_;
    serial->setDeviceResolver([path](int) { return path; });
    auto recording = std::make_unique<RecordingPort>(std::move(serial));
    port_ = recording.get();

    konfig_ = std::make_unique<T_Konfig>();
    link_ = std::make_unique<T_RS232>(std::move(recording), *host_, [this] { return settings_; });
    link_->setConfigExchange(konfig_.get());
    // As the program runs it: the link on a thread of its own.
    link_->runOnOwnThread();
    konfig_->startRead = [this] { link_->startReadConfiguration(); };
    konfig_->startWrite = [this] { link_->startWriteConfiguration(); };
    konfig_->setLinkOffline = [this] { link_->cancelConfiguration(); };

    // Each tick is booked in the link's thread as it begins and ends.
    PenLink* core = &link_->core();
    LinkThread* thread = link_->linkThread();
    QObject::disconnect(link_->Timer1, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(link_->Timer1, &QTimer::timeout, core, [this, core, thread] {
        tickBegan();
        core->Timer1Timer();
        keptLines_.store(core->transli.lineCount());
        tickEnded();
        thread->publish();
    });
    port_->setTickProbe([this] {
        return tickStack_.empty() ? std::pair{0, -1} : std::pair{tickNumber_.load(), tickStack_.front()};
    });

    heartbeat_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setInterval(10);
    connect(&heartbeat_, &QTimer::timeout, this, [this] { heartbeat(); });
    heartbeat_.start();
}

SoakRig::~SoakRig()
{
    heartbeat_.stop();
    link_.reset();
    pen_.reset();
}

bool SoakRig::eventFilter(QObject*, QEvent*)
{
    return false;
}

void SoakRig::tickBegan()
{
    const int state = link_->core().Timer1->Tag;
    if (tickStack_.empty()) {
        ++tickNumber_;
        std::lock_guard lock(ticksMutex_);
        ticks_.push_back({elapsedMs(commandStart_), state});
    }
    tickStack_.push_back(state);
    tickState_.store(tickStack_.front());
}

void SoakRig::tickEnded()
{
    if (!tickStack_.empty())
        tickStack_.pop_back();
    tickState_.store(tickStack_.empty() ? -1 : tickStack_.front());
}

bool SoakRig::timerOn() const
{
    const LinkThread* thread = link_->linkThread();
    return thread->timerActive() || thread->commandsPending() > 0;
}

void SoakRig::heartbeat()
{
    const Clock::time_point now = Clock::now();
    if (measuring_) {
        const std::int64_t gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastBeat_).count();
        if (gap > 100)
            ++slowTurns_;
        if (gap > runStall_.ms) {
            const int inTick = tickState_.load();
            runStall_ = {gap, inTick < 0 ? link_->state() : inTick, inTick >= 0, seed_, 0};
            if (gap > longestStall_.ms) {
                longestStall_ = runStall_;
                longestStall_.machineMs = probe_.longestMs();
            }
        }
    }
    lastBeat_ = now;
}

const LoopStall& SoakRig::runStall() const
{
    runStall_.machineMs = probe_.longestMs();
    return runStall_;
}

void SoakRig::pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    lastBeat_ = Clock::now();
    measuring_ = true;
    loop.exec();
    measuring_ = false;
}

std::int64_t SoakRig::elapsedMs(Clock::time_point since) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

void SoakRig::plugIn(const emulator::Scenario& scenario)
{
    emulator::EmulatorOptions options;
    options.linkPath = devicePath_;
    options.keepLog = true;
    pen_ = std::make_unique<emulator::PenEmulator>(scenario, options);
    pen_->start();
    penLogMark_ = 0;
    lastBeat_ = Clock::now(); // the soak's own work is no stall of the program
}

void SoakRig::unplug()
{
    if (!pen_)
        return;
    collectPenLog();
    unplugged_ = pen_->memory();
    pen_.reset();
    ++unplugs_;
    lastBeat_ = Clock::now();
}

void SoakRig::collectPenLog()
{
    if (!pen_)
        return;
    const QStringList lines = pen_->logLines();
    for (qsizetype i = penLogMark_; i < lines.size(); ++i)
        penLog_ << lines[i];
    penLogMark_ = lines.size();
}

emulator::PenMemory SoakRig::penMemory() const
{
    return pen_ ? pen_->memory() : unplugged_;
}

KonfigFields SoakRig::konfigFields() const
{
    const T_Konfig& k = *konfig_;
    KonfigFields f;
    f.menu = k.SpracheMenue->currentIndex();
    f.source = k.SpracheQuelle->currentIndex();
    f.target = k.SpracheZiel->currentIndex();
    f.capture = k.RB_texterfassung->isChecked();
    f.translate = k.RB_uebersetzen->isChecked();
    f.memory = k.GaugeSpeicher->value();
    f.battery = k.GaugeSpannung->value();
    f.version = k.Version->text();
    f.panelShown = !k.Panel1->isHidden();
    f.visible = k.isVisible();
    return f;
}

void SoakRig::beginRun(const RunPlan& plan)
{
    seed_ = plan.seed;
    runStall_ = {0, -1, false, plan.seed, 0};
    probe_.reset();
    settings_ = plan.settings;
    // As when the settings dialog is left: the link takes the speed and waiting values.
    link_->FormCreate();
    host_->edit->setText(plan.initialText);
    host_->edit->setModified(false);
    // The previous run's pen goes away; this run's pen appears under the same name.
    pen_.reset();
    pump(150);
    plugIn(plan.scenario);
    pump(50);
}

void SoakRig::switchPenOffAndOn()
{
    const emulator::PenMemory memory = penMemory();
    pen_.reset();
    // Nobody switches a pen off and on, or plugs a cable, quicker than this.
    pump(150);
    plugIn(cleanScenario(memory));
    pump(50);
}

void SoakRig::setCaret(const PlannedCommand& command)
{
    if (!command.moveCaret && !command.selectText)
        return;
    RichEdit* edit = host_->edit;
    const QString text = edit->text();
    // Every position a caret can take: not between the CR and LF of one line break.
    std::vector<int> positions;
    for (int p = 0; p <= text.size(); ++p)
        if (!(p > 0 && p < text.size() && text[p - 1] == u'\r' && text[p] == u'\n'))
            positions.push_back(p);
    const int start = positions[command.caretPick % positions.size()];
    int length = 0;
    if (command.selectText) {
        std::vector<int> ends;
        for (int p : positions)
            if (p >= start)
                ends.push_back(p);
        length = ends[command.selectionPick % ends.size()] - start;
    }
    edit->select(start, length);
}

void SoakRig::setUpConfiguration(const PlannedCommand& command)
{
    T_Konfig& k = *konfig_;
    // The lists first: choosing the mode runs the pair rule on them.
    T_Konfig::selectEntry(k.SpracheMenue, command.menu);
    T_Konfig::selectEntry(k.SpracheQuelle, command.source);
    T_Konfig::selectEntry(k.SpracheZiel, command.target);
    (command.translate ? k.RB_uebersetzen : k.RB_texterfassung)->setChecked(true);
}

CommandRecord SoakRig::runCommand(const PlannedCommand& command, bool followUp)
{
    CommandRecord record;
    record.kind = command.kind;
    record.followUp = followUp;
    host_->startCommand();
    prompts_.startCommand();
    port_->startRecording();
    {
        std::lock_guard lock(ticksMutex_);
        ticks_.clear();
    }
    unplugs_ = 0;
    replugAtMs_ = -1;
    commandStart_ = Clock::now();
    collectPenLog();
    penLog_.clear();
    record.penBefore = penMemory();
    record.konfigBefore = konfigFields();
    record.noDataText = link_->Tx_leer->text();
    record.connectionErrorText = link_->tx_verbindungsfehler->text();

    RichEdit* edit = host_->edit;
    auto scope = std::make_unique<QObject>(); // owns the command's pending actions
    record.textBefore = edit->text();
    record.caret = edit->selStart();
    switch (command.kind) {
    case CommandKind::Fetch: {
        setCaret(command);
        const QString text = edit->text();
        const int start = edit->selStart();
        const int length = edit->selLength();
        // The fetch button takes the selection out; the fetched text goes in its place.
        record.textBefore = text.left(start) + text.mid(start + length);
        record.caret = start;
        prompts_.answers = {!followUp && command.autoDeleteAnswer};
        link_->B_TavikClick();
        break;
    }
    case CommandKind::Erase:
        prompts_.answers = {command.eraseAnswer};
        link_->TavikLoeschenClick();
        record.declined = !command.eraseAnswer;
        break;
    case CommandKind::ReadStatus:
        konfig_->show(); // its activation starts the read
        break;
    case CommandKind::WriteConfiguration:
        setUpConfiguration(command);
        record.configSent = konfig_->configurationRecord();
        konfig_->B_OKClick();
        break;
    }

    if (command.unplugAtMs >= 0) {
        const int back = command.replugAfterMs;
        QTimer::singleShot(command.unplugAtMs, scope.get(), [this, back] {
            unplug();
            replugAtMs_ = elapsedMs(commandStart_) + back;
        });
    }
    watch(record, scope.get());
    scope.reset();
    if (!pen_)
        plugIn(cleanScenario(unplugged_));
    finish(record);
    return record;
}

void SoakRig::watch(CommandRecord& record, QObject* scope)
{
    RichEdit* edit = host_->edit;
    int lastLength = edit->textLength();
    int lastWords = keptLines_.load();
    std::int64_t lastGrowth = 0;
    int lastState = link_->state();
    std::int64_t stateSince = 0;
    std::int64_t searchSince = -1;
    std::int64_t lastCancel = -kCancelAgainMs;

    const auto cancel = [&](std::int64_t now) {
        ++record.cancels;
        lastCancel = now;
        // The configuration dialog's own Cancel while it waits for the pen; the main
        // window's cancel otherwise. It lands at some moment of the link's work, maybe
        // inside a tick that lets window messages run, as a click would.
        const bool inDialog = record.kind == CommandKind::ReadStatus && konfig_->isVisible()
                              && timerOn();
        const int delay = static_cast<int>((tickNumber_ * 37 + record.cancels * 91) % 250);
        QTimer::singleShot(delay, scope, [this, inDialog] {
            if (inDialog && konfig_->isVisible())
                konfig_->B_AbbruchClick();
            else
                link_->UebertragungAbbrechenClick();
        });
    };

    for (;;) {
        pump(20);
        const std::int64_t now = elapsedMs(commandStart_);

        if (pen_ && pen_->hungUp()) {
            // The line dropped on the pen's side: the device is gone and comes back soon.
            unplug();
            replugAtMs_ = now + 200 + (now * 7) % 800;
        }
        if (!pen_ && replugAtMs_ >= 0 && now >= replugAtMs_) {
            plugIn(cleanScenario(unplugged_));
            replugAtMs_ = -1;
        }

        const bool timerOn = this->timerOn();
        if (!timerOn && !link_->running())
            break; // idle
        const bool cancelDue = now - lastCancel >= kCancelAgainMs;
        if (!timerOn && link_->running()) {
            // Stopped after a failure: the pen commands stay disabled, so the user cancels.
            record.stoppedAfterFailure = true;
            if (cancelDue)
                cancel(now);
        }

        const int length = edit->textLength();
        const int words = keptLines_.load();
        if (length != lastLength || words != lastWords) {
            lastLength = length;
            lastWords = words;
            lastGrowth = now;
        }
        const int state = link_->state();
        if (state != lastState) {
            lastState = state;
            stateSince = now;
        }
        if (!isSearchState(state))
            searchSince = -1;
        else if (searchSince < 0)
            searchSince = now;

        if (timerOn && cancelDue) {
            QString reason;
            if ((state == T_RS232::TextBlock || state == T_RS232::KeptWordRecord) && now - stateSince > kBlockStallMs)
                reason = QStringLiteral("a block never completed");
            else if (isTransferState(state) && now - lastGrowth > kNoProgressMs)
                reason = QStringLiteral("no progress");
            else if (searchSince >= 0 && now - searchSince > kSearchMs)
                reason = QStringLiteral("pen not found");
            else if (now > kCommandLimitMs)
                reason = QStringLiteral("time limit");
            if (!reason.isEmpty()) {
                if (!record.cancelledBySoak)
                    record.cancelReason = reason;
                record.cancelledBySoak = true;
                cancel(now);
            }
        }
        if (now > kGiveUpMs || record.cancels > kMostCancels) {
            record.returnedToIdle = false;
            break;
        }
    }
}

void SoakRig::finish(CommandRecord& record)
{
    pump(60); // the last bytes reach the pen
    collectPenLog();
    RichEdit* edit = host_->edit;
    record.durationMs = elapsedMs(commandStart_);
    record.statuses = host_->statuses;
    record.boxes = prompts_.shown;
    record.beeps = prompts_.beeps;
    record.wire = port_->events();
    {
        std::lock_guard lock(ticksMutex_);
        record.ticks = ticks_;
    }
    record.penLog = penLog_;
    record.unplugs = unplugs_;
    record.textAfter = edit->text();
    record.charsLoaded = link_->charsLoaded();
    record.penAfter = penMemory();
    record.konfigAfter = konfigFields();
    record.status = host_->status;
    record.statusDetail = host_->details.join(QStringLiteral(" / "));
    record.commandsEnabled = host_->commandsEnabled;
    record.animationVisible = host_->anyAnimationVisible();
    record.collapsed = host_->collapsed;
    record.windowEnabled = edit->isEnabled();
    record.applicationTitle = applicationTitle();

    const int added = static_cast<int>(record.textAfter.size() - record.textBefore.size());
    if (record.kind == CommandKind::Fetch && added > 0) {
        QTextDocument* doc = edit->document();
        const int from = edit->toDocumentPosition(record.caret);
        const int to = edit->toDocumentPosition(record.caret + added);
        QTextCursor cursor(doc);
        for (int pos = from; pos < to; ++pos) {
            cursor.setPosition(pos + 1);
            const QTextCharFormat format = cursor.charFormat();
            ShownChar c;
            c.ch = doc->characterAt(pos);
            c.colour = format.foreground().color();
            c.pointSize = format.fontPointSize();
            c.bold = format.fontWeight() >= QFont::Bold;
            c.italic = format.fontItalic();
            record.fetchedChars.push_back(c);
        }
    }
    // The user closes the configuration dialog once the status is read.
    if (konfig_->isVisible())
        konfig_->B_AbbruchClick();
}

} // namespace vellix::soak
