// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_rs232.h"

#include "com_port_interface.h"
#include "editor/rich_edit.h"
#include "fetch_archiver.h"
#include "language/messages.h"
#include "link_clock.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QLabel>

namespace vellix {

T_RS232::T_RS232(std::unique_ptr<ComPortInterface> port, LinkHost& host,
                 std::function<PcSettings()> settings, LinkClock* clock, QWidget* parent)
    : QWidget(parent),
      writer_(host.textWindow(), clock ? *clock : systemLinkClock()),
      host_(host),
      settings_(settings),
      core_(new PenLink(std::move(port), *this, std::move(settings), clock)),
      com(core_->com),
      Timer1(core_->Timer1),
      transli(core_->transli),
      Tx_leer(new QLabel(this)),
      tx_verbindungsfehler(new QLabel(this)),
      Tag(core_->Tag)
{
    setObjectName(QStringLiteral("T_RS232"));
    connect(Timer1, &QTimer::timeout, this, &T_RS232::Timer1Timer);

    Tx_leer->setObjectName(QStringLiteral("Tx_leer"));
    Tx_leer->setText(QStringLiteral("Im VELLIX sind keine Daten gespeichert."));
    Tx_leer->hide();
    tx_verbindungsfehler->setObjectName(QStringLiteral("tx_verbindungsfehler"));
    tx_verbindungsfehler->setText(QStringLiteral(
        "Verbindung wegen Fehler abgebrochen. Bitte Lesestift  AUS/EINSCHALTEN. "
        "Evt. Übertragungsgeschwindigkeit verringern."));
    tx_verbindungsfehler->hide();
}

T_RS232::~T_RS232()
{
    if (thread_)
        thread_.reset(); // ends the link on its thread
    else
        core_->FormDestroy();
    // The link goes before the text writer and the host it reports to.
    delete core_;
    core_ = nullptr;
}

void T_RS232::runOnOwnThread()
{
    if (!thread_)
        thread_ = std::make_unique<LinkThread>(*core_, static_cast<LinkFrontend&>(*this), settings_);
}

void T_RS232::setConfigExchange(PenConfigExchange* exchange)
{
    if (thread_)
        thread_->setConfigExchange(exchange);
    else
        core_->setConfigExchange(exchange);
}

void T_RS232::command(void (PenLink::*handler)())
{
    if (thread_)
        thread_->post([handler](PenLink& link) { (link.*handler)(); });
    else
        (core_->*handler)();
}

void T_RS232::FormDestroy()
{
    if (thread_)
        thread_->call([](PenLink& link) { link.FormDestroy(); });
    else
        core_->FormDestroy();
}

void T_RS232::B_TavikClick()
{
    if (thread_) {
        // The selection goes now, before anything else can reach the text window; the
        // fetched text takes its place.
        TextInputClosed closed(*this);
        deleteSelection();
    }
    command(&PenLink::B_TavikClick);
}

bool T_RS232::releasePort()
{
    if (!thread_)
        return core_->releasePort();
    // A link that runs, or waits for the user, keeps its port.
    if (thread_->running() || thread_->timerActive() || thread_->waitingForUser())
        return false;
    bool released = false;
    thread_->call([&](PenLink& link) { released = link.releasePort(); });
    return released;
}

FetchedText& T_RS232::fetchedText()
{
    // The main window may have been given another text window since the last fetch.
    if (writer_.textWindow() != textWindow())
        writer_.setTextWindow(textWindow());
    return writer_;
}

void T_RS232::setTextInputEnabled(bool enabled)
{
    if (RichEdit* text = textWindow())
        text->setEnabled(enabled);
}

void T_RS232::focusText()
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

void T_RS232::deleteSelection()
{
    if (RichEdit* text = textWindow())
        text->clearSelection();
}

void T_RS232::caretToStart()
{
    if (RichEdit* text = textWindow())
        text->select(0, 0);
}

void T_RS232::setTitle(const QString& title)
{
    setApplicationTitle(title);
}

void T_RS232::showMessage(const QString& text)
{
    prompts().message(messageParent(), text, applicationTitle());
}

bool T_RS232::askQuestion(const QString& text)
{
    return prompts().question(messageParent(), text, QStringLiteral("Vellix"));
}

void T_RS232::showError(const QString& text)
{
    prompts().error(messageParent(), text);
}

void T_RS232::beep()
{
    prompts().beep();
}

void T_RS232::reportConnectionError()
{
    const QString doctor = host_.connectionDoctorCaption();
    if (doctor.isEmpty()) {
        prompts().message(messageParent(), tx_verbindungsfehler->text(), applicationTitle());
        return;
    }
    if (prompts().messageWithAction(messageParent(), tx_verbindungsfehler->text(), applicationTitle(), doctor))
        host_.showConnectionDoctor();
}

QString T_RS232::noDataText()
{
    return Tx_leer->text();
}

void T_RS232::TavikLoeschenClick()
{
    // Checked here, before the link is asked: the pen keeps its text while a fetch it sent
    // is not in the archive.
    if (!eraseAllowed())
        return;
    command(&PenLink::TavikLoeschenClick);
}

void T_RS232::fetchBegins()
{
    if (RichEdit* text = textWindow()) {
        fetchFrom_ = text->textCursor().position();
        fetchDocumentLength_ = text->document()->characterCount();
    }
}

bool T_RS232::archiveFetch(int charsAdded, int baud)
{
    RichEdit* text = textWindow();
    if (!archiver_ || !text || charsAdded <= 0)
        return true;
    const int to = fetchFrom_ + text->document()->characterCount() - fetchDocumentLength_;
    QString why;
    if (archiver_->archiveFetch(*text->document(), fetchFrom_, to, baud, why))
        return true;
    setApplicationTitle(QStringLiteral("Vellix"));
    prompts().information(messageParent(), messageText(QStringLiteral("@archiveNotStored")).arg(why),
                          QStringLiteral("Vellix"));
    return false;
}

void T_RS232::penErased()
{
    if (archiver_)
        archiver_->penErased();
}

bool T_RS232::eraseAllowed()
{
    QString why;
    if (!archiver_ || archiver_->readyForErase(why))
        return true;
    prompts().information(messageParent(), messageText(QStringLiteral("@archiveEraseRefused")).arg(why),
                          QStringLiteral("Vellix"));
    return false;
}

QWidget* T_RS232::messageParent() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    RichEdit* text = textWindow();
    return text ? text->window() : nullptr;
}

} // namespace vellix
