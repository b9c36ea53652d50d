// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_RS232: the pen link window. A window that is never shown; it holds the link (PenLink, the
// state machine without widgets) with the serial port `com`, the link timer `Timer1` and the
// kept-words list `transli`, and it is the link's frontend in the program: the status line,
// animations and pen commands of the main window (LinkHost), the text window the fetched text
// goes into (PenTextWriter), the message boxes (prompts()) and the link's own translated
// texts `Tx_leer` and `tx_verbindungsfehler`.

#include "core/link_thread.h"
#include "core/pen_link.h"
#include "link_host.h"
#include "pen_text_writer.h"
#include "settings/pc_settings.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace vellix {

class ComPortInterface;
class FetchArchiver;
class LinkClock;
class PenConfigExchange;

class T_RS232 : public QWidget, private LinkFrontend {
    Q_OBJECT
public:
    static constexpr int kIdle = PenLink::kIdle;
    using State = PenLink::State;
    using enum PenLink::State;

    // `com` is the port set up for the pen (even parity, not opened yet); `settings` gives
    // the live settings; `clock` is the system clock unless a test gives its own.
    T_RS232(std::unique_ptr<ComPortInterface> com, LinkHost& host,
            std::function<PcSettings()> settings, LinkClock* clock = nullptr,
            QWidget* parent = nullptr);
    ~T_RS232() override;

    void setConfigExchange(PenConfigExchange* exchange);
    // The fetch archive: every fetch that brings text is stored before the pen may be erased.
    void setArchiver(FetchArchiver* archiver) { archiver_ = archiver; }
    // From now on the link runs on a thread of its own: the exchange with the pen never waits
    // for the text window. The program runs it so; tests that drive the ticks one by one in
    // simulated time leave it in this thread. Call it while the link is idle.
    void runOnOwnThread();
    LinkThread* linkThread() const { return thread_.get(); }

private:
    PenTextWriter writer_;
    LinkHost& host_;
    FetchArchiver* archiver_ = nullptr;
    // Where the text of the running fetch goes in: the caret's document position and the
    // document's length when it started.
    int fetchFrom_ = 0;
    int fetchDocumentLength_ = 0;
    std::function<PcSettings()> settings_;
    PenLink* core_; // goes before the text writer and the host it reports to
    std::unique_ptr<LinkThread> thread_;

public:
    // Components.
    std::unique_ptr<ComPortInterface>& com;
    LinkTimer* const Timer1;
    KeptWords& transli;
    QLabel* Tx_leer;
    QLabel* tx_verbindungsfehler;
    int& Tag; // pending command

    // Handlers.
    void FormCreate() { command(&PenLink::FormCreate); }   // speed set-up and the automatic fetch
    void FormDestroy();                                     // ends an open connection, closes the port
    void Timer1Timer() { command(&PenLink::Timer1Timer); } // one tick

    // Commands.
    void B_TavikClick();                                                             // fetch the text
    void TavikLoeschenClick();                                                       // erase, after the question
    void UebertragungAbbrechenClick() { command(&PenLink::UebertragungAbbrechenClick); } // cancel
    void startReadConfiguration() { command(&PenLink::startReadConfiguration); }
    void startWriteConfiguration() { command(&PenLink::startWriteConfiguration); }
    void cancelConfiguration() { command(&PenLink::cancelConfiguration); }

    // The connection doctor and device watching.
    bool releasePort();
    void deviceReturned() { command(&PenLink::deviceReturned); }
    void deviceGone() { command(&PenLink::deviceGone); }

    int charsLoaded() const { return thread_ ? thread_->charsLoaded() : core_->charsLoaded(); }
    const LinkFields& fields() const { return core_->fields(); }
    PenTextWriter& textWriter() { return writer_; }
    PenLink& core() { return *core_; }
    int state() const { return thread_ ? thread_->state() : core_->state(); }
    bool running() const { return thread_ ? thread_->running() : core_->running(); }
    // A connection runs or the link's timer is still armed.
    bool busy() const
    {
        if (thread_)
            return thread_->commandsPending() > 0 || thread_->running() || thread_->timerActive();
        return running() || Timer1->isActive();
    }

private:
    // LinkFrontend: the main window, the text window and the message boxes.
    void setLinkStatus(const QString& text) override { host_.setLinkStatus(text); }
    void setLinkStatusDetail(const QString& detail) override { host_.setLinkStatusDetail(detail); }
    void setAnimationVisible(LinkAnimation animation, bool visible) override
    {
        host_.setAnimationVisible(animation, visible);
    }
    void setPenCommandsEnabled(bool enabled) override { host_.setPenCommandsEnabled(enabled); }
    void setTextWindowCollapsed(bool collapsed) override { host_.setTextWindowCollapsed(collapsed); }
    void automaticSave() override { host_.automaticSave(); }
    QString mainWord(const QString& key) override { return host_.mainWord(key); }
    FetchedText& fetchedText() override;
    void setTextInputEnabled(bool enabled) override;
    void focusText() override;
    void deleteSelection() override;
    void caretToStart() override;
    void setTitle(const QString& title) override;
    void showMessage(const QString& text) override;
    bool askQuestion(const QString& text) override;
    void showError(const QString& text) override;
    void beep() override;
    void reportConnectionError() override;
    QString noDataText() override;
    void fetchBegins() override;
    bool archiveFetch(int charsAdded, int baud) override;
    void penErased() override;
    // Whether the pen may be erased; tells the user why not.
    bool eraseAllowed();

    QWidget* messageParent() const;
    // Runs a command of the link in its thread: at once here, or posted to its own.
    void command(void (PenLink::*handler)());
    RichEdit* textWindow() const { return host_.textWindow(); }
};

} // namespace vellix
