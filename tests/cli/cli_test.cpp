// SPDX-License-Identifier: GPL-3.0-or-later
// vellix-cli against the emulated pen: the built program runs as a process on the emulator's
// pseudo-terminal, with the test's own settings file and archive.
#include "cli_run.h"
#include "editor/rtf_reader.h"
#include "editor/scan_quality.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/support/emulator_scans.h"
#include "pen-emulator/pen_emulator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <csignal>

using namespace vellix;
using namespace vellix::test;
using namespace vellix::emulator;

namespace {

// Every Rig's emulator gets these options, so its log lines stay available to sentBytes() and
// log().
EmulatorOptions keptLog()
{
    EmulatorOptions options;
    options.keepLog = true;
    return options;
}

// The emulated pen and the program, which finds it through the settings file's COM 1.
struct Rig {
    explicit Rig(const QString& scenario, const QString& settings = QStringLiteral("Trennzeichen1=1\n"))
        : pen(parseScenario(scenario), keptLog())
    {
        // The program is pointed at COM 1, which is the emulator's device. The Rig's `settings`
        // text is appended after these keys, so by default it adds Trennzeichen1=1.
        cli.writeSettings(QStringLiteral("ComPort=0\nComDevice1=%1\nspeed0to8=8\n").arg(pen.devicePath()) + settings);
        // The pen starts only after the settings are written; the program itself runs later,
        // through cli.run.
        pen.start();
    }
    ~Rig() { pen.stop(); }

    // The bytes the program sent, in order.
    QByteArray sentBytes() const
    {
        QByteArray bytes;
        // Only log lines in the program's direction match: a number, then "pc", then hex. fromHex
        // skips the spaces, so a line "  0.012 pc  09 12" adds the bytes 0x09 0x12.
        static const QRegularExpression line(QStringLiteral("^\\s*[0-9.]+ pc\\s+(.*)$"));
        for (const QString& l : pen.logLines()) {
            const auto m = line.match(l);
            if (m.hasMatch())
                bytes += QByteArray::fromHex(m.captured(1).toLatin1());
        }
        return bytes;
    }
    QString log() const { return pen.logLines().join(QLatin1Char('\n')); }

    PenEmulator pen;
    CliRunner cli;
};

// Output that is not a JSON object gives an empty object, so the field checks that follow fail
// instead of crashing.
QJsonObject jsonOf(const CliResult& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

// The scans of the JSON against the pen's memory: every character, its quality and size
// class and attribute byte exactly as the pen holds them.
void expectScansOfPen(const QJsonObject& json, const PenMemory& memory, const QStringList& texts, size_t count)
{
    // An ASSERT failure here returns from this helper only; the calling test keeps running its
    // later checks.
    const QJsonArray scans = json[QStringLiteral("scans")].toArray();
    ASSERT_EQ(size_t(scans.size()), count);
    for (qsizetype s = 0; s < scans.size(); ++s) {
        const QJsonObject scan = scans[s].toObject();
        EXPECT_EQ(scan[QStringLiteral("text")].toString(), texts[s]) << s;
        const QJsonArray chars = scan[QStringLiteral("characters")].toArray();
        const Scan& pen = memory.scans[s];
        // The character counts must match before the loop, so the index i never runs past the
        // pen's characters for that scan.
        ASSERT_EQ(size_t(chars.size()), pen.size()) << s;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const QJsonObject c = chars[i].toObject();
            // mid(i, 1) compares one UTF-16 unit at a time. This works because characters such as
            // « and ä each fit in one unit.
            EXPECT_EQ(c[QStringLiteral("char")].toString(), texts[s].mid(i, 1)) << s << "/" << i;
            EXPECT_EQ(c[QStringLiteral("attribute")].toInt(), pen[i].attr) << s << "/" << i;
            // The expected quality and size are both derived from the same attribute byte, through
            // qualityOf and sizeOf.
            EXPECT_EQ(c[QStringLiteral("quality")].toInt(), qualityOf(pen[i].attr)) << s << "/" << i;
            EXPECT_EQ(c[QStringLiteral("size")].toInt(), sizeOf(pen[i].attr)) << s << "/" << i;
        }
    }
}

// Numbering starts at 1, so scanTexts(2) gives "Zeile 1 mit «Text» und Umlauten äöü" and then
// "Zeile 2 …". The tests expect these texts to be what scans(count) loads into the pen.
QStringList scanTexts(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("Zeile %1 mit «Text» und Umlauten äöü").arg(i);
    return out;
}

} // namespace

TEST(CliFetch, EachFormatHoldsThePensScans)
{
    struct Case {
        const char* format;
        bool toFile;
        std::function<void(const QByteArray&, const PenMemory&)> check;
    };
    // On stdout the txt output ends with an extra newline; written to a file, it holds the text
    // exactly.
    const Case cases[] = {
        {"txt", false, [](const QByteArray& out, const PenMemory&) {
             EXPECT_EQ(QString::fromUtf8(out), expectedText(5) + QLatin1Char('\n'));
         }},
        {"txt", true, [](const QByteArray& out, const PenMemory&) {
             EXPECT_EQ(QString::fromUtf8(out), expectedText(5)) << "a file holds the text as the program saves it";
         }},
        {"json", false, [](const QByteArray& out, const PenMemory& memory) {
             // The JSON must carry every scan, the joined text, the pen's baud and complete=true.
             const QJsonObject json = QJsonDocument::fromJson(out).object();
             expectScansOfPen(json, memory, scanTexts(5), 5);
             EXPECT_EQ(json[QStringLiteral("text")].toString(), expectedText(5));
             EXPECT_EQ(json[QStringLiteral("pen")].toObject()[QStringLiteral("baud")].toInt(), 115200);
             EXPECT_TRUE(json[QStringLiteral("complete")].toBool());
         }},
        {"rtf", true, [](const QByteArray& out, const PenMemory& memory) {
             // Read back as the program opens a file: the text, and each character's class.
             QTextDocument doc;
             QTextCursor cursor(&doc);
             ASSERT_TRUE(RtfReader().read(out, cursor));
             EXPECT_EQ(doc.toPlainText(), expectedText(5));
             QTextCursor at(&doc);
             // A cursor's charFormat belongs to the character before its position, so position 1
             // reads the first character of the first scan.
             at.setPosition(1);
             EXPECT_EQ(scanQuality(at.charFormat()), qualityOf(memory.scans[0][0].attr));
         }},
        {"html", false, [](const QByteArray& out, const PenMemory&) {
             QTextDocument doc;
             // HTML is checked only for its plain text, not for per-character formats.
             doc.setHtml(QString::fromUtf8(out));
             EXPECT_EQ(doc.toPlainText(), expectedText(5));
         }},
    };
    for (const Case& c : cases) {
        // Each format gets a fresh Rig, so no settings, archive or pen state carries over from one
        // case to the next.
        Rig rig(QStringLiteral("timing latency=1\n") + scans(5));
        // The pen memory is captured before the run, so the output is compared with what the pen
        // held at the start.
        const PenMemory memory = rig.pen.memory();
        QStringList args{QStringLiteral("fetch"), QStringLiteral("--format"), QLatin1String(c.format)};
        const QString file = rig.cli.path(QStringLiteral("fetched.out"));
        if (c.toFile)
            args << QStringLiteral("-o") << file;
        const CliResult r = rig.cli.run(args);
        ASSERT_EQ(r.exitCode, 0) << c.format << ": " << r.errText().toStdString() << rig.log().toStdString();
        // stderr is a pipe here and not a terminal, so any output on it counts as a failure.
        EXPECT_TRUE(r.err.isEmpty()) << c.format << ": nothing on a stderr that is no terminal: " << r.errText().toStdString();
        QByteArray out = r.out;
        if (c.toFile) {
            EXPECT_TRUE(r.out.isEmpty()) << c.format;
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.format;
            out = f.readAll();
        }
        // SCOPED_TRACE labels every failure inside the check lambda with its format.
        SCOPED_TRACE(c.format);
        c.check(out, memory);
        // Five scans must remain after the run, which shows the fetch left the pen's memory
        // unchanged.
        EXPECT_EQ(rig.pen.memory().scans.size(), 5u) << c.format << ": a fetch does not erase";
    }
}

TEST(CliFetch, BadCheckBytesAreAskedForAgain)
{
    // Block 2 is sent with a bad check byte three times and block 4 once, which adds up to the
    // four repeats checked below.
    Rig rig(QStringLiteral("timing latency=1\nfault bad-check block=2 times=3\nfault bad-check block=4\n") + scans(5));
    const PenMemory memory = rig.pen.memory();
    const CliResult r = rig.cli.run({QStringLiteral("fetch"), QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject json = jsonOf(r);
    expectScansOfPen(json, memory, scanTexts(5), 5);
    EXPECT_EQ(json[QStringLiteral("blocksRepeated")].toInt(), 4);
    // The test expects exactly four 0x06 bytes from the program, one for each repeated block.
    EXPECT_EQ(rig.sentBytes().count('\x06'), 4) << rig.log().toStdString();
}

TEST(CliFetch, APenThatStopsAnsweringEndsWithExitOne)
{
    struct Case {
        const char* name;
        const char* faults;
        const char* message;
    };
    // The first case has the pen never answer command 0x00; the second has it stop answering 0x05
    // and 0x06, the commands sent after the first block.
    const Case cases[] = {
        {"no answer to the search", "fault no-answer command=0x00 times=all\n", "does not answer"},
        {"silent after the first block", "fault no-answer command=0x05 times=all\nfault no-answer command=0x06 times=all\n",
         "stopped answering"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Rig, so a pen made silent in one case never carries into the
        // other.
        Rig rig(QStringLiteral("timing latency=1\n") + QLatin1String(c.faults) + scans(3));
        const CliResult r = rig.cli.run({QStringLiteral("fetch")});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.errText().contains(QLatin1String(c.message))) << c.name << ": " << r.errText().toStdString();
    }
}

TEST(CliPort, AMissingOrBusyDeviceEndsWithExitThreeAndItsCause)
{
    PenEmulator pen(parseScenario(scans(1)));
    pen.start();
    // The holder opens the emulator's device and keeps it open through every case; any COM number
    // it is given resolves to that device, which makes the device busy for the program.
    TApdComPort holder(ComPortSettings::penLink());
    const QString busyDevice = pen.devicePath();
    holder.setDeviceResolver([busyDevice](int) { return busyDevice; });
    holder.setComNumber(1);
    holder.open();

    struct Case {
        const char* name;
        QString device;
        const char* lang;
        QString message;
    };
    const Case cases[] = {
        {"missing", QStringLiteral("/dev/vellix-no-such-tty"), "en_US.UTF-8",
         QStringLiteral("The device /dev/vellix-no-such-tty does not exist")},
        {"busy", busyDevice, "en_US.UTF-8", busyDevice + QStringLiteral(" is already in use by another program")},
        {"busy, in German", busyDevice, "de_DE.UTF-8", busyDevice + QStringLiteral(" wird bereits von einem anderen Programm benutzt")},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh runner with no settings file, and the device is named only
        // through --device.
        CliRunner cli;
        // The German case passes only because run() removes the locale variables that would take
        // precedence over LANG.
        cli.lang = QLatin1String(c.lang);
        const CliResult r = cli.run({QStringLiteral("status"), QStringLiteral("--device"), c.device});
        EXPECT_EQ(r.exitCode, 3) << c.name;
        EXPECT_TRUE(r.errText().contains(c.message)) << c.name << ": " << r.errText().toStdString();
    }
    // The holder is closed only after all cases have run, so the device stays busy for each of
    // them.
    holder.close();
    pen.stop();
}

TEST(CliErase, KeptWordsGoBackToThePenByteForByte)
{
    // Uebersetzungszeilen=1 is set along with two kept words; the expected bytes below follow this
    // setup exactly.
    Rig rig(QStringLiteral("timing latency=1 erase=200\nword 0x01 0x02 0x03\nword 0x12 0x34 0x56\n") + scans(3),
            QStringLiteral("Uebersetzungszeilen=1\n"));
    const CliResult r = rig.cli.run({QStringLiteral("erase"), QStringLiteral("--keep-words")});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString() << rig.log().toStdString();
    // Find, fetch the kept words at 115200 Bd, acknowledge both, erase, write the last word
    // back (three data bytes and their XOR), end the write-back, go off-line.
    EXPECT_EQ(rig.sentBytes().toHex(' '),
              QByteArray("00 04 08 01 05 05 07 08 00 01 09 12 34 56 70 0a 01")) << rig.log().toStdString();
    // The XOR in the expected bytes works out as 0x12^0x34=0x26, then 0x26^0x56=0x70. Only that
    // last word goes back to the pen, so the pen ends with one word and no scans.
    const PenMemory memory = rig.pen.memory();
    EXPECT_TRUE(memory.scans.empty());
    ASSERT_EQ(memory.words.size(), 1u);
    EXPECT_EQ(memory.words[0], (KeptWord{{0x12, 0x34, 0x56}}));
}

TEST(CliErase, WithoutKeptWordsThePenIsErasedWhole)
{
    Rig rig(QStringLiteral("timing latency=1 erase=200\nword 0x01 0x02 0x03\n") + scans(2),
            QStringLiteral("Uebersetzungszeilen=1\n"));
    const CliResult r = rig.cli.run({QStringLiteral("erase")});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    // Without --keep-words only three bytes go out, and both the scans and the words are gone
    // afterwards.
    EXPECT_EQ(rig.sentBytes().toHex(' '), QByteArray("00 07 01")) << rig.log().toStdString();
    EXPECT_TRUE(rig.pen.memory().scans.empty());
    EXPECT_TRUE(rig.pen.memory().words.empty());
}

TEST(CliArchive, FetchesAreArchivedAndAnEraseWaitsForTheArchive)
{
    {
        // This Rig is scoped, so its pen stops before the second Rig starts.
        Rig rig(QStringLiteral("timing latency=1\n") + scans(2));
        const CliResult r = rig.cli.run({QStringLiteral("fetch")});
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        // The archive lives under the XDG data folder that run() sets, in
        // vellix/fetch-archive.sqlite.
        EXPECT_TRUE(QFile::exists(rig.cli.dataPath() + QStringLiteral("/vellix/fetch-archive.sqlite")));
        // Only the exit code is checked for --no-archive, not whether the archive was left alone.
        const CliResult off = rig.cli.run({QStringLiteral("fetch"), QStringLiteral("--no-archive"), QStringLiteral("--format"), QStringLiteral("json")});
        EXPECT_EQ(off.exitCode, 0);
    }
    // The archive cannot be written: the fetch still gives its text and says so; the erase is
    // refused before anything goes to the pen, and the pen keeps its text.
    Rig rig(QStringLiteral("timing latency=1 erase=200\n") + scans(2));
    // From here on the data folder cannot be created, so the archive cannot be written.
    rig.cli.blockDataFolder();
    const CliResult fetched = rig.cli.run({QStringLiteral("fetch")});
    EXPECT_EQ(fetched.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(fetched.out), expectedText(2) + QLatin1Char('\n'));
    EXPECT_TRUE(fetched.errText().contains(QLatin1String("could not be written to the archive"))) << fetched.errText().toStdString();
    // The bytes sent so far are kept, so the erase run can be shown to add none.
    const QByteArray sentBefore = rig.sentBytes();
    const CliResult erased = rig.cli.run({QStringLiteral("erase")});
    EXPECT_EQ(erased.exitCode, 1);
    EXPECT_TRUE(erased.errText().contains(QLatin1String("The pen is not erased"))) << erased.errText().toStdString();
    // Equal byte strings mean the refused erase sent nothing at all, not even the search command.
    EXPECT_EQ(rig.sentBytes(), sentBefore) << "nothing went to the pen";
    EXPECT_EQ(rig.pen.memory().scans.size(), 2u);
    // Without the archive the user may erase.
    const CliResult forced = rig.cli.run({QStringLiteral("erase"), QStringLiteral("--no-archive")});
    EXPECT_EQ(forced.exitCode, 0) << forced.errText().toStdString();
    EXPECT_TRUE(rig.pen.memory().scans.empty());
}

TEST(CliConfig, StatusAndConfigurationRoundTrip)
{
    Rig rig(QStringLiteral("timing latency=1\nstatus version=1.22 free=40 battery=2\n"
                           "config mode=capture menu=DEUTSCH source=DEUTSCH target=ENGLISH\n"));
    const auto status = [&rig] {
        const CliResult r = rig.cli.run({QStringLiteral("status"), QStringLiteral("--json")});
        EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
        return jsonOf(r);
    };
    QJsonObject before = status();
    EXPECT_EQ(before[QStringLiteral("version")].toString(), QStringLiteral("1.22"));
    // The test expects the scenario's free=40 to be reported as 60 memory in use.
    EXPECT_EQ(before[QStringLiteral("memoryInUse")].toInt(), 60);
    EXPECT_EQ(before[QStringLiteral("battery")].toInt(), 68);
    EXPECT_EQ(before[QStringLiteral("mode")].toString(), QStringLiteral("capture"));
    EXPECT_EQ(before[QStringLiteral("menuLanguage")].toString(), QStringLiteral("DEUTSCH"));

    struct Step {
        QStringList args;
        PenConfig expected;
        const char* mode;
    };
    // Each step's PenConfig is the state the pen must hold afterwards; the mode string is what
    // status must report.
    const Step steps[] = {
        // The pair rule gives the target: the other of German and English.
        {{QStringLiteral("--menu"), QStringLiteral("fr"), QStringLiteral("--text"), QStringLiteral("en"),
          QStringLiteral("--mode"), QStringLiteral("translate")}, PenConfig{1, 2, 1, 0}, "translate"},
        {{QStringLiteral("--menu"), QStringLiteral("it"), QStringLiteral("--text"), QStringLiteral("es"),
          QStringLiteral("--mode"), QStringLiteral("capture"), QStringLiteral("--target"), QStringLiteral("en")},
         PenConfig{0, 4, 3, 1}, "capture"},
    };
    // Each step checks the config twice: directly in the pen's memory, and read back through the
    // program's own status command.
    for (const Step& step : steps) {
        const CliResult r = rig.cli.run(QStringList{QStringLiteral("config")} + step.args);
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        EXPECT_EQ(rig.pen.memory().config, step.expected) << step.mode;
        const QJsonObject after = status();
        // The expected config's language numbers index this array, so the names that status
        // reports must agree with what the pen stores.
        static const char* const names[] = {"DEUTSCH", "ENGLISH", "FRANÇAIS", "ESPAÑOL", "ITALIANO"};
        EXPECT_EQ(after[QStringLiteral("mode")].toString(), QLatin1String(step.mode));
        EXPECT_EQ(after[QStringLiteral("menuLanguage")].toString(), QString::fromUtf8(names[step.expected.menu]));
        EXPECT_EQ(after[QStringLiteral("textLanguage")].toString(), QString::fromUtf8(names[step.expected.source]));
        EXPECT_EQ(after[QStringLiteral("targetLanguage")].toString(), QString::fromUtf8(names[step.expected.target]));
    }
}

TEST(CliFetch, CtrlCKeepsTheWholeBlocksAndExitsWith130)
{
    // 9600 Bd on a paced line: long enough to interrupt in the middle.
    Rig rig(QStringLiteral("timing latency=1 paced=yes\n") + scans(60), QStringLiteral("Trennzeichen1=1\nspeed0to8=4\n"));
    // The JSON is written to a file so it can still be read after the interrupted run.
    const QString file = rig.cli.path(QStringLiteral("part.json"));
    // The hook keeps returning false until the program has sent five 0x05 bytes. It then sends
    // SIGINT and returns true, so the signal goes out exactly once.
    const CliResult r = rig.cli.run(
        {QStringLiteral("fetch"), QStringLiteral("--speed"), QStringLiteral("4"), QStringLiteral("--format"),
         QStringLiteral("json"), QStringLiteral("-o"), file},
        [&rig](QProcess& process) {
            // Interrupted once the pen has had five blocks acknowledged.
            if (rig.sentBytes().count('\x05') < 5)
                return false;
            ::kill(pid_t(process.processId()), SIGINT);
            return true;
        });
    // The test expects exit code 130 for the interrupt, the shell's usual 128 plus SIGINT's 2.
    ASSERT_EQ(r.exitCode, 130) << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains(QLatin1String("Interrupted"))) << r.errText().toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(f.readAll()).object();
    // The file is still written after the interrupt, with complete set to false.
    EXPECT_FALSE(json[QStringLiteral("complete")].toBool());
    const QJsonArray fetched = json[QStringLiteral("scans")].toArray();
    // The fetch must have stopped between the five acknowledged blocks and the 60 the pen holds.
    ASSERT_GE(fetched.size(), 5);
    ASSERT_LT(fetched.size(), 60);
    // Whole blocks only, each once, in order.
    expectScansOfPen(json, rig.pen.memory(), scanTexts(int(fetched.size())), size_t(fetched.size()));
    EXPECT_TRUE(rig.sentBytes().endsWith('\x01')) << "the pen is told the fetch ends";
    // The pen still holds all 60 scans, so the interrupted fetch erased nothing.
    EXPECT_EQ(rig.pen.memory().scans.size(), 60u);
}
