// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_thread.h"

#include "link/com_port_error.h"
#include "link/pen_config_exchange.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTimer>

#include <deque>
#include <exception>
#include <vector>

namespace vellix {

namespace {

// The bytes that were waiting, as a port of their own: the configuration dialog reads the
// pen's status record from it in the user-interface thread.
class ReplayPort : public ComPortInterface {
public:
    // taken counts the bytes read, so that the caller can later consume the same number from the
    // real port.
    explicit ReplayPort(std::deque<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void setComNumber(std::uint16_t) override {}
    std::uint16_t comNumber() const override { return 0; }
    void setBaud(std::int32_t) override {}
    std::int32_t baud() const override { return 0; }
    void open() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    std::uint16_t bytesWaiting() const override { return static_cast<std::uint16_t>(bytes_.size()); }
    bool byteReady() const override { return !bytes_.empty(); }
    std::uint8_t peekByte(std::uint16_t n) const override
    {
        // Positions count from 1, as on the real port. A position outside the copy raises
        // BufferIsEmpty, and so does readByte on an empty copy.
        if (n == 0 || n > bytes_.size())
            throw ComPortError(ComErrorKind::BufferIsEmpty);
        return bytes_[n - 1];
    }
    std::uint8_t readByte() override
    {
        const std::uint8_t byte = peekByte(1);
        bytes_.pop_front();
        ++taken;
        return byte;
    }
    // The copy only replays input, so any attempt to send through it fails with BadHandle.
    void sendByte(std::uint8_t) override { throw ComPortError(ComErrorKind::BadHandle); }
    // This clears the copy only and does not raise taken, so the real port keeps those bytes.
    void flushInput() override { bytes_.clear(); }
    void flushOutput() override {}

    int taken = 0;

private:
    std::deque<std::uint8_t> bytes_;
};

// For example, "a\nb" counts 4.
int lengthOf(const QString& text)
{
    // A line break counts two positions in the text window.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

} // namespace

// The fetched text, on the link's side: what the link writes is collected and handed to the
// window in order, in one batch per tick; the length and the last block are kept here.
class LinkThread::TextRelay : public FetchedText {
public:
    explicit TextRelay(LinkThread& owner) : owner_(owner) {}

    // Queued like every other operation, so the window is hidden or shown at the same point in the
    // text stream.
    void setWindowHidden(bool hidden) override { ops_.push_back({Op::Hidden, 0, {}, hidden}); }
    // Earlier operations are handed over first. The window then starts the fetch in its own thread
    // and reports its length, which becomes the base that this relay counts on from.
    void beginFetch(const QString& fontName, bool bold, bool italic) override
    {
        flush(false);
        int length = 0;
        owner_.toUiAndWait([&] {
            FetchedText& text = owner_.frontend_.fetchedText();
            text.beginFetch(fontName, bold, italic);
            length = text.textLength();
        });
        length_ = length;
        owner_.lengthDrift_.store(0);
        block_ = WrittenText();
        valid_ = true;
    }
    void markBlockStart() override
    {
        ops_.push_back({Op::Mark, 0, {}, false});
        block_ = WrittenText();
    }
    void insert(char16_t ch, const CharAttributes& attributes) override
    {
        ops_.push_back({Op::Insert, ch, attributes, false});
        // The relay counts with the window's rule, so length_ stays comparable with the window's
        // textLength().
        length_ += ch == u'\n' ? 2 : 1;
        block_.append(ch, attributes);
    }
    // Only the current block is known here. After a removal block_ is empty, so a second removal
    // returns nothing but still queues a Remove.
    WrittenText removeLastBlock() override
    {
        ops_.push_back({Op::Remove, 0, {}, false});
        WrittenText removed = std::move(block_);
        block_ = WrittenText();
        length_ -= lengthOf(removed.text);
        return removed;
    }
    void reinsert(const WrittenText& text) override
    {
        for (size_t i = 0; i < text.runs.size(); ++i) {
            const int from = text.runs[i].first;
            const int to = i + 1 < text.runs.size() ? text.runs[i + 1].first
                                                    : static_cast<int>(text.text.size());
            for (int c = from; c < to; ++c)
                insert(text.text[c].unicode(), text.runs[i].second);
        }
    }
    // Outside a fetch the link waits for the window's answer. During a fetch it uses its own count
    // plus the drift the window last reported, without waiting.
    int textLength() const override
    {
        if (!valid_) {
            // No fetch under way: the window's own length.
            int length = 0;
            owner_.toUiAndWait([&] { length = owner_.frontend_.fetchedText().textLength(); });
            return length;
        }
        // For example, if 100 characters were counted and the window reported 102 after the last
        // batch, the drift is 2 and this returns 102 plus anything inserted since.
        return length_ + owner_.lengthDrift_.load();
    }
    void commitIfDue(int) override { flush(false); }
    void commit() override { flush(true); }

    // Hands what waits to the window; with `whole` the window writes all of it out at once.
    void flush(bool whole)
    {
        // With nothing queued, a partial flush posts nothing. A whole flush is posted even when
        // empty, so that the window writes out what it still holds.
        if (ops_.empty() && !whole)
            return;
        // The operations move into a shared vector so that the posted lambda stays copyable, and
        // ops_ starts empty for the next batch.
        auto ops = std::make_shared<std::vector<Op>>(std::move(ops_));
        ops_.clear();
        // The count at the moment of the flush. After the window has applied the batch, its real
        // length minus this value becomes the drift.
        const int expected = length_;
        LinkThread* owner = &owner_;
        owner_.toUi([owner, ops, whole, expected] {
            FetchedText& text = owner->frontend_.fetchedText();
            for (const Op& op : *ops) {
                switch (op.kind) {
                case Op::Insert: text.insert(op.ch, op.attributes); break;
                case Op::Mark: text.markBlockStart(); break;
                case Op::Remove: text.removeLastBlock(); break;
                case Op::Hidden: text.setWindowHidden(op.flag); break;
                }
            }
            if (whole)
                text.commit();
            else
                text.commitIfDue();
            owner->lengthDrift_.store(text.textLength() - expected);
            // Each batch also takes a fresh copy of the settings in the user-interface thread.
            owner->refreshSettings();
        });
    }
    // The link has gone idle: the window's length is asked for again from now on.
    void invalidate() { valid_ = false; }

private:
    struct Op {
        enum Kind { Insert, Mark, Remove, Hidden } kind;
        char16_t ch;
        CharAttributes attributes;
        bool flag;
    };
    LinkThread& owner_;
    std::vector<Op> ops_;
    WrittenText block_;
    int length_ = 0;
    bool valid_ = false;
};

// The frontend on the link's side: every call reaches the real frontend in the user-interface
// thread, in order, after the text written before it.
class LinkThread::Relay : public LinkFrontend {
public:
    explicit Relay(LinkThread& owner) : owner_(owner), text_(owner) {}

    TextRelay& textRelay() { return text_; }

    // post queues the call and returns at once; wait blocks the link until the user-interface
    // thread has run it.
    void setLinkStatus(const QString& text) override { post([this, text] { ui().setLinkStatus(text); }); }
    void setLinkStatusDetail(const QString& detail) override
    {
        post([this, detail] { ui().setLinkStatusDetail(detail); });
    }
    void setAnimationVisible(LinkAnimation animation, bool visible) override
    {
        post([this, animation, visible] { ui().setAnimationVisible(animation, visible); });
    }
    void setPenCommandsEnabled(bool enabled) override
    {
        post([this, enabled] { ui().setPenCommandsEnabled(enabled); });
    }
    void setTextWindowCollapsed(bool collapsed) override
    {
        post([this, collapsed] { ui().setTextWindowCollapsed(collapsed); });
    }
    void automaticSave() override { wait([this] { ui().automaticSave(); }); }
    QString mainWord(const QString& key) override
    {
        // Starts as the key, so if the wait is skipped because the program is stopping, the key
        // itself comes back.
        QString word = key;
        wait([&] { word = ui().mainWord(key); });
        return word;
    }
    FetchedText& fetchedText() override { return text_; }
    void setTextInputEnabled(bool enabled) override
    {
        post([this, enabled] { ui().setTextInputEnabled(enabled); });
    }
    void focusText() override
    {
        // One request at a time: the link ticks far more often than the window needs it.
        if (!focusPending_.exchange(true))
            post([this] {
                focusPending_.store(false);
                ui().focusText();
            });
    }
    void deleteSelection() override { post([this] { ui().deleteSelection(); }); }
    void caretToStart() override { post([this] { ui().caretToStart(); }); }
    void setTitle(const QString& title) override { post([this, title] { ui().setTitle(title); }); }
    void showMessage(const QString& text) override { wait([&] { ui().showMessage(text); }); }
    bool askQuestion(const QString& text) override
    {
        bool yes = false;
        wait([&] { yes = ui().askQuestion(text); });
        return yes;
    }
    void showError(const QString& text) override { wait([&] { ui().showError(text); }); }
    void beep() override { post([this] { ui().beep(); }); }
    void reportConnectionError() override { wait([this] { ui().reportConnectionError(); }); }
    QString noDataText() override
    {
        QString text;
        wait([&] { text = ui().noDataText(); });
        return text;
    }
    void fetchBegins() override { post([this] { ui().fetchBegins(); }); }
    bool archiveFetch(int charsAdded, int baud) override
    {
        // The pen is erased only after this answer: it waits for the archive's commit.
        bool stored = false;
        wait([&] { stored = ui().archiveFetch(charsAdded, baud); });
        return stored;
    }
    void penErased() override { post([this] { ui().penErased(); }); }

    // Pending text is flushed first, so each frontend call reaches the window after the text
    // written before it.
    void post(std::function<void()> work)
    {
        text_.flush(false);
        owner_.toUi(std::move(work));
    }
    void wait(const std::function<void()>& work)
    {
        text_.flush(false);
        owner_.toUiAndWait(work);
    }

private:
    LinkFrontend& ui() { return owner_.frontend_; }

    LinkThread& owner_;
    TextRelay text_;
    std::atomic<bool> focusPending_{false};
};

// The configuration dialog on the link's side.
class LinkThread::KonfigRelay : public PenConfigExchange {
public:
    explicit KonfigRelay(LinkThread& owner) : owner_(owner) {}

    // The waiting bytes are copied without consuming them, and the dialog reads the copy in the
    // user-interface thread. Afterwards exactly as many bytes as it read are taken from the real
    // port, even when it threw, and the reply byte is written back.
    void readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte) override
    {
        std::deque<std::uint8_t> bytes;
        // bytesWaiting() is asked again on each pass, so bytes that arrive during the copy are
        // included.
        for (int n = 1; n <= port.bytesWaiting(); ++n)
            bytes.push_back(port.peekByte(static_cast<std::uint16_t>(n)));
        ReplayPort replay(std::move(bytes));
        std::uint8_t reply = replyByte;
        const auto takeFromPort = [&] {
            for (int n = 0; n < replay.taken; ++n)
                port.readByte();
            replyByte = reply;
        };
        try {
            // Without a dialog nothing is read: taken stays 0 and replyByte keeps its value.
            owner_.relay_->wait([&] {
                if (PenConfigExchange* dialog = owner_.konfig_.load())
                    dialog->readStatusRecord(replay, reply);
            });
        } catch (...) {
            takeFromPort();
            throw;
        }
        takeFromPort();
    }
    std::array<std::uint8_t, 4> configurationBytes() override
    {
        // Without a dialog the four bytes stay zero.
        std::array<std::uint8_t, 4> bytes{};
        owner_.relay_->wait([&] {
            if (PenConfigExchange* dialog = owner_.konfig_.load())
                bytes = dialog->configurationBytes();
        });
        return bytes;
    }
    void showPanel() override
    {
        owner_.relay_->post([this] {
            if (PenConfigExchange* dialog = owner_.konfig_.load())
                dialog->showPanel();
        });
    }
    void closeDialog() override
    {
        owner_.relay_->post([this] {
            if (PenConfigExchange* dialog = owner_.konfig_.load())
                dialog->closeDialog();
        });
    }

private:
    LinkThread& owner_;
};

// Everything is wired before the link moves to its thread: a first settings copy, the relays in
// place of the link's frontend, settings source and dialog, and the link's own timer, which now
// publishes after each tick.
LinkThread::LinkThread(PenLink& link, LinkFrontend& frontend, std::function<PcSettings()> settings,
                       QObject* parent)
    : QObject(parent),
      link_(link),
      frontend_(frontend),
      settingsSource_(std::move(settings)),
      relay_(std::make_unique<Relay>(*this)),
      konfigRelay_(std::make_unique<KonfigRelay>(*this))
{
    thread_.setObjectName(QStringLiteral("pen link"));
    uiTurnTimer_.setSingleShot(true);
    uiTurnTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&uiTurnTimer_, &QTimer::timeout, &uiContext_, [this] { runUiTurn(); });
    refreshSettings();
    setConfigExchange(link.configExchange());
    link.setFrontend(*relay_);
    link.setSettingsSource([this] { return settingsSnapshot(); });
    // Every existing connection of the timer's timeout is removed, so a tick runs only through the
    // handler below.
    QObject::disconnect(link.Timer1, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(link.Timer1, &QTimer::timeout, &link, [this] {
        link_.Timer1Timer();
        publish();
    });
    publish();
    link.moveToThread(&thread_);
    // The pen's answers are due within a few milliseconds of a block.
    thread_.start(QThread::HighPriority);
}

// stopping_ is set first, so that any wait the link makes during FormDestroy returns at once.
// After the thread ends, the queued turns run here, and the link gets back the real frontend,
// settings source and dialog.
LinkThread::~LinkThread()
{
    stopping_.store(true);
    call([](PenLink& link) { link.FormDestroy(); });
    thread_.quit();
    thread_.wait();
    // The last text the link wrote goes into the window.
    QCoreApplication::sendPostedEvents(&uiContext_);
    runUiTurn();
    link_.setFrontend(frontend_);
    link_.setSettingsSource(settingsSource_);
    link_.setConfigExchange(konfig_.load());
}

// The dialog is stored atomically for the relays. The link sees the relay only while a dialog
// exists, and a running link gets the change queued in its own thread.
void LinkThread::setConfigExchange(PenConfigExchange* exchange)
{
    konfig_.store(exchange);
    PenConfigExchange* relay = exchange ? konfigRelay_.get() : nullptr;
    if (thread_.isRunning())
        post([relay](PenLink& link) { link.setConfigExchange(relay); });
    else
        link_.setConfigExchange(relay);
}

void LinkThread::post(std::function<void(PenLink&)> command)
{
    refreshSettings();
    // pending_ counts commands not yet done. The publish after each command lowers it in the
    // user-interface thread, behind everything that command showed.
    ++pending_;
    QMetaObject::invokeMethod(&link_, [this, command = std::move(command)] {
        command(link_);
        publish(true);
    }, Qt::QueuedConnection);
}

// Before the thread runs, the command executes directly. Otherwise this thread blocks until the
// link thread has run it.
void LinkThread::call(std::function<void(PenLink&)> command)
{
    if (!thread_.isRunning()) {
        command(link_);
        return;
    }
    refreshSettings();
    QSemaphore done;
    QMetaObject::invokeMethod(&link_, [this, &command, &done] {
        command(link_);
        publish();
        done.release();
    }, Qt::QueuedConnection);
    // The link may ask this thread for something before it gets to the command.
    while (!done.tryAcquire(1, 2)) {
        QCoreApplication::sendPostedEvents(&uiContext_);
        runUiTurn();
    }
}

void LinkThread::refreshSettings()
{
    // The source is called outside the lock; only the copy is made under it.
    if (!settingsSource_)
        return;
    const PcSettings fresh = settingsSource_();
    std::lock_guard lock(settingsMutex_);
    settings_ = fresh;
}

PcSettings LinkThread::settingsSnapshot()
{
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void LinkThread::publish(bool commandDone)
{
    // The figures reach the user-interface thread behind everything the link posted before,
    // so that a link seen idle there has also shown all it had to show.
    const int chars = link_.charsLoaded();
    const int state = link_.state();
    const bool running = link_.running();
    const bool timerActive = link_.Timer1->isActive();
    // When the link stops, the text relay stops trusting its own count.
    if (!running)
        relay_->textRelay().invalidate();
    relay_->post([this, chars, state, running, timerActive, commandDone] {
        charsLoaded_.store(chars);
        state_.store(state);
        running_.store(running);
        timerActive_.store(timerActive);
        if (commandDone)
            --pending_;
    });
}

// Only the first item since the last turn posts a scheduling call; later items simply join the
// queue.
void LinkThread::toUi(std::function<void()> work)
{
    {
        std::lock_guard lock(uiQueueMutex_);
        uiQueue_.push_back(std::move(work));
        if (uiTurnDue_)
            return;
        uiTurnDue_ = true;
    }
    QMetaObject::invokeMethod(&uiContext_, [this] { scheduleUiTurn(); }, Qt::QueuedConnection);
}

// Turns are spaced at least kUiTurn apart. If kUiTurn were 20 ms and the last turn ran 5 ms ago,
// the timer would start for 15 ms.
void LinkThread::scheduleUiTurn()
{
    using std::chrono::steady_clock;
    const steady_clock::duration sinceLast =
        steady_clock::now().time_since_epoch() - steady_clock::duration(lastUiTurn_.load());
    if (sinceLast >= kUiTurn)
        runUiTurn();
    else if (!uiTurnTimer_.isActive())
        uiTurnTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(kUiTurn - sinceLast));
}

void LinkThread::runUiTurn()
{
    // Work that waits for the user (a message box) may turn the event loop; a turn that
    // comes up meanwhile leaves the queue to the one running, which keeps the order.
    if (inUiTurn_)
        return;
    inUiTurn_ = true;
    lastUiTurn_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    // The queue is drained until empty. uiTurnDue_ is cleared under the same lock when the queue
    // is found empty, so a later toUi schedules a new turn.
    for (;;) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(uiQueueMutex_);
            if (uiQueue_.empty()) {
                uiTurnDue_ = false;
                break;
            }
            work.swap(uiQueue_);
        }
        for (std::function<void()>& item : work)
            item();
    }
    inUiTurn_ = false;
}

void LinkThread::toUiAndWait(const std::function<void()>& work)
{
    // Called from the user-interface thread, the queue is drained and the work runs directly,
    // because a blocking queued call to its own thread would never return.
    if (QThread::currentThread() == uiContext_.thread()) {
        runUiTurn();
        work();
        return;
    }
    if (stopping_.load())
        return; // the program is ending: nothing more is asked or shown
    std::exception_ptr failure;
    ++waitingForUi_;
    QMetaObject::invokeMethod(&uiContext_, [&] {
        // Checked again, since stopping may have begun while this call waited in the queue.
        if (stopping_.load())
            return;
        try {
            // Everything the link posted before comes first.
            runUiTurn();
            work();
        } catch (...) {
            // The exception is carried back and thrown again in the link thread, where the caller
            // expects it.
            failure = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    --waitingForUi_;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vellix
