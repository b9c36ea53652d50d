// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/t_doctor.h"

#include "doctor/connection_doctor.h"
#include "language/component_texts.h"
#include "language/t_multi_lang.h"
#include "platform/help.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace vellix {

using namespace doctor;

namespace {

// Waits while the window keeps painting; the user's input waits too, so that no command
// starts inside a probe.
void paintingWait(int ms)
{
    // Returns after ms milliseconds; timers and paint events run meanwhile, while mouse and key
    // events stay queued until it returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Replaces %1 to %9 by the facts; only one digit is read, so "%10" becomes the first fact followed
// by "0", and %0 or a number without a fact stays as written. Example: "%1 an COM%2" with
// {"/dev/ttyUSB0", "3"} gives "/dev/ttyUSB0 an COM3".
QString filled(QString text, const QStringList& facts)
{
    // One pass, so that a fact holding "%2" is never filled in itself.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int n = text[i + 1].digitValue();
            if (n >= 1 && n <= facts.size()) {
                out += facts.at(n - 1);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A focused button without autoDefault does not take over Enter, so Enter goes to B_Close, the
    // default set below.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The prober waits through paintingWait, so the window repaints during a probe without taking
// clicks.
T_Doctor::T_Doctor(QWidget* parent)
    : QDialog(parent),
      prober_(std::make_unique<PenProber>(PenProber::serialPortFactory(), paintingWait))
{
    setObjectName(QStringLiteral("T_Doctor"));
    setWindowTitle(QStringLiteral("Verbindungsdiagnose"));
    setProperty("helpContext", kHelpContext);

    L_Device = new QLabel(QStringLiteral("Gerät:"), this);
    L_Device->setObjectName(QStringLiteral("L_Device"));
    Device = new QLabel(this);
    Device->setObjectName(QStringLiteral("Device"));
    Device->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Device->setFocusPolicy(Qt::StrongFocus);
    L_Device->setBuddy(Device);

    Befunde = new QTextBrowser(this);
    Befunde->setObjectName(QStringLiteral("Befunde"));
    Befunde->setOpenLinks(false);
    // Tab leaves the findings for the buttons; the text stays selectable by keyboard, so that
    // a command can be copied.
    Befunde->setTabChangesFocus(true);
    Befunde->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Befunde->setMinimumSize(560, 300);

    B_Check = button(this, "B_Check", QStringLiteral("&Erneut prüfen"));
    B_FindPen = button(this, "B_FindPen", QStringLiteral("&Lesestift suchen"));
    B_Close = button(this, "B_Close", QStringLiteral("&Schließen"));
    B_Close->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(L_Device);
    top->addWidget(Device, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Check);
    buttons->addWidget(B_FindPen);
    buttons->addStretch(1);
    buttons->addWidget(B_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Befunde, 1);
    layout->addLayout(buttons);
    // Tab runs from the device text to the findings, then through the buttons left to right.
    setTabOrder(Device, Befunde);
    setTabOrder(Befunde, B_Check);
    setTabOrder(B_Check, B_FindPen);
    setTabOrder(B_FindPen, B_Close);

    connect(B_Check, &QPushButton::clicked, this, &T_Doctor::B_CheckClick);
    connect(B_FindPen, &QPushButton::clicked, this, &T_Doctor::B_FindPenClick);
    connect(B_Close, &QPushButton::clicked, this, &QDialog::close);
    // Fills the window once with the empty state: no device line and no findings until the first
    // check.
    showFindings();
}

T_Doctor::~T_Doctor() = default;

void T_Doctor::setProber(std::unique_ptr<PenProber> prober)
{
    prober_ = std::move(prober);
}

void T_Doctor::followLanguage()
{
    // Without a translation table the findings are still shown once in the current words, but
    // never refreshed.
    if (TMultiLang* lang = TMultiLang::of(this))
        lang->AfterLanguageChanged = [this](TBaseMultiLang*, quint8) { showFindings(); };
    showFindings();
}

void T_Doctor::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help at kHelpContext and is not passed on to the dialog.
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

QString T_Doctor::word(const char* key) const
{
    return wordById(this, QString::fromLatin1(key));
}

void T_Doctor::showAndCheck()
{
    show();
    raise();
    activateWindow();
    // Checks after showing, so the "@checking" text and the wait cursor appear in a visible
    // window.
    B_CheckClick();
}

void T_Doctor::B_CheckClick()
{
    // Old findings and message go first, so a check that stops early shows only its own message.
    findings_.clear();
    message_.clear();
    // Without the hook there is no COM port: the number is 0, the device stays empty and
    // "@noComPort" is shown.
    comNumber_ = hooks_.comNumber ? hooks_.comNumber() : 0;
    device_ = comNumber_ > 0 && hooks_.comDevice ? hooks_.comDevice(comNumber_) : QString();
    if (comNumber_ <= 0) {
        message_ = QStringLiteral("@noComPort");
    } else if (hooks_.releasePort && !hooks_.releasePort()) {
        message_ = QStringLiteral("@linkBusy");
    } else {
        // The buttons stay disabled until diagnose returns, so no second check or search starts in
        // between.
        Befunde->setPlainText(word("@checking"));
        B_Check->setEnabled(false);
        B_FindPen->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The result of opening the device goes in as input; penAnswered stays empty on the first
        // pass.
        DoctorInput input {device_, tryOpenDevice(device_), std::nullopt};
        findings_ = diagnose(roots_, input);
        // Only a device with nothing else in its way is asked for the pen, at every speed.
        if (findings_.size() == 1 && findings_.first().kind == FindingKind::Ready && prober_) {
            // The second diagnose gets the same input plus the prober's answer, and its list
            // replaces the first.
            input.penAnswered = prober_->probe(device_, PenProber::allSpeeds());
            findings_ = diagnose(roots_, input);
        }
        QApplication::restoreOverrideCursor();
        B_Check->setEnabled(true);
        B_FindPen->setEnabled(true);
    }
    showFindings();
}

void T_Doctor::B_FindPenClick()
{
    // Reads the COM number anew and leaves comNumber_, which the device label uses, untouched.
    const int n = hooks_.comNumber ? hooks_.comNumber() : 0;
    if (n <= 0) {
        prompts().message(this, word("@noComPort"), windowTitle());
        return;
    }
    if (hooks_.releasePort && !hooks_.releasePort()) {
        prompts().message(this, word("@linkBusy"), windowTitle());
        return;
    }
    // A candidates hook replaces the scan of the serial devices under roots_.
    const QList<PenCandidate> candidates = hooks_.candidates ? hooks_.candidates() : penCandidates(roots_);
    PenFinder finder(candidates, *prober_);
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("FindPenProgress"));
    progress.setWindowTitle(B_FindPen->text().remove(QLatin1Char('&')));
    progress.setCancelButtonText(word("@cancel"));
    // One step per candidate; autoClose and autoReset are off, so reaching the maximum neither
    // hides nor resets the dialog before the loop ends.
    progress.setRange(0, int(candidates.size()));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    QStringList skipped;
    // Each pass labels the next candidate, lets the dialog paint and take a cancel click, runs one
    // step, records a skipped candidate and moves the bar to index + 1.
    while (!finder.finished() && !progress.wasCanceled()) {
        const PenCandidate& next = candidates.at(finder.nextIndex());
        progress.setLabelText(filled(word(next.skip ? "@skipped" : "@probing"), {next.label}));
        progress.setAccessibleDescription(progress.labelText());
        QApplication::processEvents();
        const int index = finder.step();
        if (candidates.at(index).skip)
            skipped << candidates.at(index).label;
        progress.setValue(index + 1);
        QApplication::processEvents();
    }
    // A pen found in the step that ran when Cancel was pressed is still offered.
    const bool cancelled = progress.wasCanceled() && !finder.found();
    progress.close();
    if (cancelled)
        return;
    if (!finder.found()) {
        QStringList lines {word("@notFound")};
        for (const QString& s : skipped)
            lines << filled(word("@skipped"), {s});
        prompts().message(this, lines.join(QLatin1Char('\n')), windowTitle());
        return;
    }
    const QString device = candidates.at(*finder.found()).device;
    // "@found" gets the device as %1 and the COM number as %2; answering No leaves the settings as
    // they were.
    if (!prompts().question(this, filled(word("@found"), {device, QString::number(n)}), windowTitle()))
        return;
    // The hook has already shown its own failure, so nothing more is said here.
    if (!hooks_.useDevice || !hooks_.useDevice(n, device))
        return;
    // Checks the newly chosen device at once, then tells the link it may take it.
    B_CheckClick();
    if (hooks_.deviceChanged)
        hooks_.deviceChanged();
}

// Builds a finding's HTML: its text in bold, for a missing device the present serial devices, then
// the fix and a command in a pre block. Each piece is HTML-escaped, so translated text and device
// paths add no markup.
QString T_Doctor::findingHtml(const Finding& f) const
{
    QString html = QStringLiteral("<p><b>%1</b></p>")
                       .arg(filled(wordById(this, f.textKey), f.facts).toHtmlEscaped());
    if (f.kind == FindingKind::DeviceMissing) {
        if (f.devices.isEmpty()) {
            html += QStringLiteral("<p>%1</p>").arg(word("@noDevices").toHtmlEscaped());
        } else {
            html += QStringLiteral("<p>%1</p><ul>").arg(word("@present").toHtmlEscaped());
            for (int i = 0; i < f.devices.size(); ++i) {
                const SerialDeviceInfo& d = f.devices.at(i);
                QString item = d.path;
                if (d.isUsb())
                    item += QStringLiteral(" – ") + d.description();
                if (!d.byIdPath.isEmpty())
                    item += QStringLiteral(" – ") + d.byIdPath;
                // The newest mark is only shown with more than one device, where it singles one
                // out.
                if (i == f.newest && f.devices.size() > 1)
                    item += QStringLiteral(" (") + word("@newest") + QLatin1Char(')');
                html += QStringLiteral("<li>%1</li>").arg(item.toHtmlEscaped());
            }
            html += QStringLiteral("</ul>");
        }
    }
    if (!f.fixKey.isEmpty())
        html += QStringLiteral("<p>%1 %2</p>")
                    .arg(word("@fix").toHtmlEscaped(), filled(wordById(this, f.fixKey), f.fixFacts).toHtmlEscaped());
    if (!f.command.isEmpty())
        html += QStringLiteral("<pre>%1</pre>").arg(f.command.toHtmlEscaped());
    return html;
}

void T_Doctor::showFindings()
{
    Befunde->setAccessibleName(word("@findings"));
    // Example: COM 3 on /dev/ttyUSB0 fills "@device" with {"3", "/dev/ttyUSB0"}; with no COM port
    // the label stays empty.
    Device->setText(comNumber_ > 0 ? filled(word("@device"), {QString::number(comNumber_), device_}) : QString());
    QString html;
    // A message key from the last check is shown above any findings.
    if (!message_.isEmpty())
        html = QStringLiteral("<p><b>%1</b></p>").arg(wordById(this, message_).toHtmlEscaped());
    for (const Finding& f : findings_)
        html += findingHtml(f);
    Befunde->setHtml(html);
}

} // namespace vellix
