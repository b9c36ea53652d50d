// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_session.h"

#include "archive/archive_keeper.h"
#include "cli_config_exchange.h"
#include "cli_frontend.h"
#include "cli_options.h"
#include "cli_texts.h"
#include "doctor/system_roots.h"
#include "fetch_output.h"
#include "interrupt_pipe.h"
#include "language/messages.h"
#include "link/com_port_interface.h"
#include "link/core/pen_link.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "platform/atomic_file.h"
#include "port_list.h"
#include "settings/private_profile.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vellix::cli {

namespace {

// The program looks for the pen until the user cancels; a command gives up after this many
// searches (about a second each) with "the pen does not answer".
constexpr int kFindAttempts = 5;

void printError(const QString& text)
{
    // Every error line carries the program's name as a prefix on standard error.
    std::fprintf(stderr, "vellix-cli: %s\n", qPrintable(text));
}

bool writeAll(std::FILE* out, const QByteArray& bytes)
{
    // A short write or a failing flush, such as on a closed pipe, counts as failure.
    return std::fwrite(bytes.constData(), 1, bytes.size(), out) == std::size_t(bytes.size())
           && std::fflush(out) == 0;
}

// The port of the link, remembering why opening it failed (to tell "could not be opened"
// apart from a pen that failed on an open line).
class WatchedPort final : public ComPortInterface {
public:
    explicit WatchedPort(std::unique_ptr<ComPortInterface> port) : port_(std::move(port)) {}
    bool openFailed() const { return openFailed_; }

    void setComNumber(std::uint16_t number) override { port_->setComNumber(number); }
    std::uint16_t comNumber() const override { return port_->comNumber(); }
    void setBaud(std::int32_t baud) override { port_->setBaud(baud); }
    std::int32_t baud() const override { return port_->baud(); }
    // The flag is cleared on success and set before the error is passed on, so it describes the
    // last open attempt.
    void open() override
    {
        try {
            port_->open();
            openFailed_ = false;
        } catch (const ComPortError&) {
            openFailed_ = true;
            throw;
        }
    }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    std::uint16_t bytesWaiting() const override { return port_->bytesWaiting(); }
    bool byteReady() const override { return port_->byteReady(); }
    std::uint8_t peekByte(std::uint16_t n) const override { return port_->peekByte(n); }
    std::uint8_t readByte() override { return port_->readByte(); }
    void sendByte(std::uint8_t byte) override { port_->sendByte(byte); }
    void flushInput() override { port_->flushInput(); }
    void flushOutput() override { port_->flushOutput(); }

private:
    std::unique_ptr<ComPortInterface> port_;
    bool openFailed_ = false;
};

QString languageName(std::optional<int> index)
{
    // Indexes 0..4, in the same order as parseLanguage's table.
    static const char* const names[] = {"DEUTSCH", "ENGLISH", "FRANÇAIS", "ESPAÑOL", "ITALIANO"};
    if (!index)
        return QStringLiteral("?");
    // An unread language shows as "?", and an index outside 0..4 shows as its number.
    return *index >= 0 && *index < 5 ? QString::fromUtf8(names[*index]) : QString::number(*index);
}

QByteArray statusOutput(const PenStatus& s, bool json)
{
    const QString mode = !s.mode ? QStringLiteral("?") : *s.mode == 0 ? QStringLiteral("capture") : QStringLiteral("translate");
    const QString version = s.version ? QStringLiteral("%1.%2").arg(s.version->first).arg(s.version->second) : QString();
    if (json) {
        const auto number = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("null"); };
        const auto string = [](const QString& v) {
            // An empty string becomes JSON null, so a version that was not read appears as null.
            return v.isEmpty() ? QStringLiteral("null") : QLatin1Char('"') + v + QLatin1Char('"');
        };
        const auto language = [&](std::optional<int> v) { return v ? string(languageName(v)) : QStringLiteral("null"); };
        return QStringLiteral("{\n  \"version\": %1,\n  \"memoryInUse\": %2,\n  \"battery\": %3,\n"
                              "  \"mode\": %4,\n  \"menuLanguage\": %5,\n  \"textLanguage\": %6,\n"
                              "  \"targetLanguage\": %7\n}\n")
            .arg(string(version), number(s.memoryInUse), number(s.battery), string(s.mode ? mode : QString()),
                 language(s.menu), language(s.text), language(s.target))
            .toUtf8();
    }
    const auto percent = [](std::optional<int> v) { return v ? QStringLiteral("%1 %").arg(*v) : QStringLiteral("?"); };
    QString out;
    out += cliText("@cliStatusVersion").arg(version.isEmpty() ? QStringLiteral("?") : version) + QLatin1Char('\n');
    out += cliText("@cliStatusMemory").arg(percent(s.memoryInUse)) + QLatin1Char('\n');
    out += cliText("@cliStatusBattery").arg(percent(s.battery)) + QLatin1Char('\n');
    out += cliText("@cliStatusMode").arg(!s.mode ? QStringLiteral("?") : cliText(*s.mode == 0 ? "@cliModeCapture" : "@cliModeTranslate")) + QLatin1Char('\n');
    out += cliText("@cliStatusMenu").arg(languageName(s.menu)) + QLatin1Char('\n');
    out += cliText("@cliStatusText").arg(languageName(s.text)) + QLatin1Char('\n');
    out += cliText("@cliStatusTarget").arg(languageName(s.target)) + QLatin1Char('\n');
    return out.toUtf8();
}

// Runs one command: it loads the settings, then either lists the ports or drives the pen link from
// its timer inside the Qt event loop, and finish() turns what the frontend collected into the exit
// code.
class Session {
public:
    explicit Session(const CliOptions& options) : o_(options) {}
    int run();

private:
    bool loadSettings();
    int runPorts();
    int runLink();
    int finish();
    int writeFetch(bool complete);

    CliOptions o_;
    PcSettings settings_;
    QStringList comDevices_;
    int keepDays_ = 0;
    std::unique_ptr<CliFrontend> frontend_;
    std::unique_ptr<PenLink> link_;
    WatchedPort* port_ = nullptr;
    CliConfigExchange exchange_;
    std::unique_ptr<archive::ArchiveKeeper> archive_;
    // cancelRequested_ is set by the interrupt, and cancelSent_ makes sure the link is cancelled
    // only once, whatever asked for it.
    bool cancelRequested_ = false;
    bool cancelSent_ = false;
    bool interrupted_ = false;
    bool noPen_ = false;
    // Guards against asking the event loop to exit twice.
    bool done_ = false;
};

bool Session::loadSettings()
{
    const QString path = o_.settingsFile.isEmpty() ? settingsFilePath() : o_.settingsFile;
    // Only a settings file named on the command line has to exist.
    if (!o_.settingsFile.isEmpty() && !QFileInfo(path).isFile()) {
        printError(cliText("@cliNoSettingsFile").arg(path));
        return false;
    }
    const PrivateProfile ini(path);
    settings_ = readPcSettings(ini);
    comDevices_ = readComDevices(ini);
    // A negative number of days in the file is treated as 0, meaning keep everything.
    keepDays_ = std::max(0, ini.readInteger(settingsSection(), QStringLiteral("ArchivTage"), 0));
    // --com is 1-based and the index 0-based: --com 3 sets index 2.
    if (o_.com > 0)
        settings_.comPortIndex = o_.com - 1;
    if (o_.speed >= 0)
        settings_.speedIndex = o_.speed;
    // With --device and no COM port chosen, index 0 is taken so the port number is 1; the device
    // then replaces that slot's entry.
    if (!o_.device.isEmpty() && settings_.comPortNumber() == 0)
        settings_.comPortIndex = 0; // a device given needs no COM number, but the link counts one
    if (!o_.device.isEmpty())
        comDevices_[settings_.comPortNumber() - 1] = o_.device;
    settings_.comDevice = settings_.comPortNumber() > 0 ? comDevices_.at(settings_.comPortNumber() - 1) : QString();
    // The terminal asks for one command and nothing besides: no fetch at start, no erase or
    // save of the program's own after a fetch.
    settings_.autoLoad = false;
    settings_.autoDelete = false;
    settings_.autoSave = false;
    settings_.showTransmit = false;
    // With --keep-words the stored count is kept when positive and is 20 otherwise; without the
    // option it is 0.
    settings_.uebersetzungszeilen = o_.keepWords ? (settings_.uebersetzungszeilen > 0 ? settings_.uebersetzungszeilen : 20) : 0;
    return true;
}

int Session::run()
{
    // An unreadable settings path is treated as a usage error.
    if (!loadSettings())
        return Usage;
    if (o_.command == Command::Ports)
        return runPorts();
    return runLink();
}

int Session::runPorts()
{
    const QList<PortEntry> ports = listPorts(doctor::SystemRoots{}, comDevices_, settings_.comPortNumber());
    // The message goes to standard error, and the formatted list is still written to standard
    // output.
    if (ports.isEmpty())
        printError(cliText("@cliNoPorts"));
    return writeAll(stdout, formatPorts(ports).toUtf8()) ? Done : PenFailed;
}

int Session::runLink()
{
    // Port number 0 means no port has been chosen in the settings or on the command line.
    if (settings_.comPortNumber() == 0) {
        printError(messageText(QStringLiteral("@linkNoComPort")));
        return Usage;
    }
    // Progress shows only for a fetch when standard error is a terminal, so a redirected run keeps
    // its log clean.
    frontend_ = std::make_unique<CliFrontend>(o_.command == Command::Fetch && ::isatty(STDERR_FILENO));
    if (o_.archive && (o_.command == Command::Fetch || o_.command == Command::Erase)) {
        archive_ = std::make_unique<archive::ArchiveKeeper>();
        const int com = settings_.comPortNumber();
        const QString device = settings_.comDevice;
        // The lambdas capture copies of the number, device and days, so they need nothing from the
        // session later.
        archive_->portName = [com, device] { return QStringLiteral("COM %1 (%2)").arg(com).arg(device); };
        const int days = keepDays_;
        archive_->keepDays = [days] { return days; };
        const QString problem = archive_->open();
        // A problem with the archive is reported but does not stop the command, and the archiver
        // stays attached.
        if (!problem.isEmpty())
            printError(problem);
        frontend_->setArchiver(archive_.get());
    }
    if (o_.command == Command::Erase && archive_) {
        // The pen keeps its text while a fetch it sent is not in the archive.
        QString why;
        // Refused before the port is opened, so the pen is not touched at all.
        if (!archive_->readyForErase(why)) {
            printError(messageText(QStringLiteral("@archiveEraseRefused")).arg(why));
            return PenFailed;
        }
    }

    const QStringList devices = comDevices_;
    auto serial = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    // COM number n maps to devices[n-1]; numbers outside 1..size give an empty device.
    serial->setDeviceResolver([devices](int n) { return n >= 1 && n <= devices.size() ? devices[n - 1] : QString(); });
    auto watched = std::make_unique<WatchedPort>(std::move(serial));
    port_ = watched.get();
    const PcSettings settings = settings_;
    // The link reads a fixed copy of the settings through this callback.
    link_ = std::make_unique<PenLink>(std::move(watched), *frontend_, [settings] { return settings; });
    link_->setConfigExchange(&exchange_);

    // Each tick runs the link first; a pending cancel is sent after it, between ticks, as a click
    // in the window would be.
    QObject::connect(link_->Timer1, &QTimer::timeout, link_.get(), [this] {
        link_->Timer1Timer();
        if (cancelRequested_ && !cancelSent_) {
            cancelSent_ = true;
            link_->UebertragungAbbrechenClick();
        }
        const int state = link_->state();
        // With more than kFindAttempts FIND words while the link is still starting, finding or
        // connecting, the link is cancelled once and noPen_ is set; after an earlier cancel this
        // check is skipped.
        if (!cancelSent_ && frontend_->findAttempts() > kFindAttempts
            && (state == PenLink::Start || state == PenLink::Find || state == PenLink::Connect)) {
            noPen_ = true;
            cancelSent_ = true;
            link_->UebertragungAbbrechenClick();
        }
        // The link stopping its timer means the command has ended; the event loop is left once.
        if (!link_->Timer1->isActive() && !done_) {
            done_ = true;
            QCoreApplication::exit(0);
        }
    });

    InterruptPipe interrupt;
    // Only flags are set here; the timer tick sends the actual cancel.
    interrupt.interrupted = [this] {
        // Taken up after the tick that runs now: the cancel goes between ticks, as a click does.
        interrupted_ = true;
        cancelRequested_ = true;
    };

    link_->FormCreate();
    // Only the erase command answers yes to the link's question.
    frontend_->setEraseConfirmed(o_.command == Command::Erase);
    switch (o_.command) {
    case Command::Fetch: link_->B_TavikClick(); break;
    case Command::Erase: link_->TavikLoeschenClick(); break;
    case Command::Status: link_->startReadConfiguration(); break;
    case Command::Config:
        exchange_.setConfiguration(o_.mode, o_.menu, o_.text, o_.target);
        link_->startWriteConfiguration();
        break;
    default: break;
    }
    // If the start already stopped the timer, the event loop is skipped and the result is read at
    // once.
    if (link_->Timer1->isActive())
        QCoreApplication::exec();
    const int code = finish();
    // The link is off-line (it told the pen so) or failed: the port only needs closing.
    link_->Timer1->stop();
    // A failure to close is ignored, so the code from finish() stands.
    try {
        link_->com->close();
    } catch (const std::exception&) {
    }
    return code;
}

int Session::finish()
{
    // The progress line is ended first, so error lines start on a line of their own.
    frontend_->endProgress();
    const QString status = frontend_->lastStatus();
    if (status == QLatin1String("COM PORT ?")) {
        const QString detail = frontend_->portDetail();
        // Tells a port that could not be opened (its own exit code) apart from a line that failed
        // during the talk, where a fetch still writes what arrived.
        if (port_->openFailed()) {
            printError(cliText("@cliPortNotOpened").arg(settings_.comDevice, detail));
            return PortFailed;
        }
        printError(cliText("@cliPortFailed").arg(detail));
        if (o_.command == Command::Fetch)
            writeFetch(false);
        return PenFailed;
    }
    if (noPen_) {
        printError(cliText("@cliNoPen").arg(settings_.comDevice));
        return PenFailed;
    }
    // The no-data text is printed only for a fetch; the other commands drop it.
    for (const QString& message : frontend_->messages())
        if (message != frontend_->noDataText() || o_.command == Command::Fetch)
            printError(message);

    switch (o_.command) {
    case Command::Fetch: {
        if (interrupted_) {
            printError(cliText("@cliInterrupted"));
            const int written = writeFetch(false);
            // A successful partial write still ends as Interrupted; a failing write returns its
            // own code.
            return written == Done ? Interrupted : written;
        }
        if (frontend_->connectionFailed()) {
            printError(cliText("@cliConnectionFailed"));
            writeFetch(false);
            return PenFailed;
        }
        return writeFetch(true);
    }
    case Command::Erase:
        if (interrupted_) {
            printError(cliText("@cliInterrupted"));
            return Interrupted;
        }
        if (!frontend_->erased()) {
            printError(cliText("@cliEraseFailed"));
            return PenFailed;
        }
        return Done;
    case Command::Status:
        if (interrupted_)
            return Interrupted;
        // A dialog close during the read or no status record at all both count as failure.
        if (exchange_.readFailed() || !exchange_.status().answered) {
            printError(cliText("@cliStatusFailed"));
            return PenFailed;
        }
        return writeAll(stdout, statusOutput(exchange_.status(), o_.json)) ? Done : PenFailed;
    case Command::Config:
        if (interrupted_)
            return Interrupted;
        // "ERROR" as the last status word marks a configuration the pen did not take.
        if (status == QLatin1String("ERROR")) {
            printError(cliText("@cliConfigFailed"));
            return PenFailed;
        }
        return Done;
    default: return Done;
    }
}

int Session::writeFetch(bool complete)
{
    FetchFacts facts;
    facts.device = settings_.comDevice;
    facts.comNumber = settings_.comPortNumber();
    facts.baud = link_->fields().baudRate;
    // A complete fetch reports the link's count of characters loaded, and a partial one the length
    // of the text received so far.
    facts.characters = complete ? link_->charsLoaded() : frontend_->text().textLength();
    facts.repeats = frontend_->repeats();
    facts.complete = complete;
    facts.fetchedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Committed before formatting, so the output holds the last characters received.
    frontend_->text().commit();
    QByteArray bytes = formatFetch(frontend_->text(), o_.format, facts);
    if (o_.output.isEmpty()) {
        // Only plain text written to standard output gets a closing newline, and only when the
        // text does not already end with one.
        if (o_.format == FetchFormat::Txt && !bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
        if (!writeAll(stdout, bytes)) {
            printError(cliText("@cliStdoutFailed"));
            return PenFailed;
        }
        return Done;
    }
    // Any non-zero result is the error code that fileErrorMessage turns into text.
    if (const int code = writeFileAtomically(o_.output, bytes)) {
        printError(fileErrorMessage(FileOperation::Save, o_.output, code));
        return PenFailed;
    }
    return Done;
}

} // namespace

int runCli(const QStringList& arguments)
{
    const ParseResult parsed = parseCommandLine(arguments);
    // A parse error prints the reason and a pointer to the help, and returns Usage before any
    // settings or port is touched.
    if (!parsed.options) {
        printError(parsed.error);
        std::fprintf(stderr, "%s\n", qPrintable(cliText("@cliSeeHelp")));
        return Usage;
    }
    if (parsed.options->command == Command::Help) {
        // Help goes to standard output with a closing newline and always returns Done.
        writeAll(stdout, usageText().toUtf8() + '\n');
        return Done;
    }
    Session session(*parsed.options);
    return session.run();
}

} // namespace vellix::cli
