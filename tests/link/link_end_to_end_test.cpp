// SPDX-License-Identifier: GPL-3.0-or-later
// The link in real time with the real serial port against the emulated pen on a
// pseudo-terminal. The emulator runs with a strict line: a byte sent while the two ends are
// at different speeds is lost, so a speed switch at the wrong moment fails the fetch.
#include "editor/rich_edit.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_emulator.h"
#include "support/emulator_scans.h"
#include "support/link_rig.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace vellix;
using namespace vellix::test;
using namespace vellix::emulator;

namespace {

EmulatorOptions strictLine()
{
    EmulatorOptions options;
    options.keepLog = true;
    options.strictLine = true;
    return options;
}

class EndToEnd {
public:
    explicit EndToEnd(const QString& scenario)
        : pen(parseScenario(scenario), strictLine())
    {
        settings.autoLoad = false;
        settings.autoSave = false;
        settings.comPortIndex = 0;
        settings.speedIndex = 8;
        auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
        const QString device = pen.devicePath();
        port->setDeviceResolver([device](int) { return device; });
        link = std::make_unique<T_RS232>(std::move(port), host, [this] { return settings; });
        link->FormCreate();
        pen.start();
    }
    ~EndToEnd()
    {
        link.reset();
        pen.stop();
    }

    template <typename Done>
    bool waitUntil(Done done, int limitMs = 30000)
    {
        return test::waitUntil(done, limitMs);
    }
    bool waitIdle(int limitMs = 30000)
    {
        return waitUntil([this] { return !link->running() && !link->Timer1->isActive(); }, limitMs);
    }

    ScriptedPrompts prompts;
    TestHost host;
    PcSettings settings;
    PenEmulator pen;
    std::unique_ptr<T_RS232> link;
};

} // namespace

TEST(LinkEndToEnd, FetchOfSeveralScans)
{
    for (int speed : {8, 4}) {
        EndToEnd e(QStringLiteral("timing latency=1 paced=yes\n") + scans(12));
        e.settings.speedIndex = speed;
        e.settings.trennzeichenIndex = 1;
        e.link->FormCreate();
        e.link->B_TavikClick();
        ASSERT_TRUE(e.waitIdle()) << "speed " << speed << ", status " << e.host.status().toStdString();
        EXPECT_EQ(e.host.edit->text(), expectedText(12)) << speed;
        EXPECT_EQ(e.host.status(), QStringLiteral("OFFLINE"));
        EXPECT_FALSE(e.host.statuses.contains(QStringLiteral("> REPEAT"))) << speed;
        EXPECT_EQ(e.link->charsLoaded(), expectedText(12).size());
        EXPECT_EQ(e.pen.memory().scans.size(), 12u) << "a fetch does not erase";
    }
}

TEST(LinkEndToEnd, BadCheckByteIsRepeatedWithoutDuplicate)
{
    EndToEnd e(QStringLiteral("timing latency=1 paced=yes\nfault bad-check block=3\n") + scans(6));
    e.settings.trennzeichenIndex = 1;
    e.link->B_TavikClick();
    ASSERT_TRUE(e.waitIdle());
    EXPECT_EQ(e.host.edit->text(), expectedText(6));
    EXPECT_TRUE(e.host.statuses.contains(QStringLiteral("> REPEAT")));
}

TEST(LinkEndToEnd, EraseWithKeptWords)
{
    EndToEnd e(QStringLiteral("timing latency=1 erase=200 paced=yes\n"
                              "word 0x01 0x02 0x03\nword 0x12 0x34 0x56\n")
               + scans(3));
    e.settings.uebersetzungszeilen = 1;
    e.prompts.questionAnswers = {true};
    e.link->TavikLoeschenClick();
    ASSERT_TRUE(e.waitIdle(40000)) << e.host.status().toStdString();
    const PenMemory memory = e.pen.memory();
    // A failure here is about timing on the line: show what each side did.
    const auto exchange = [&e] {
        QStringList lines = e.pen.logLines();
        for (const ShownPrompt& shown : e.prompts.shown)
            lines << QStringLiteral("shown: ") + shown.text;
        lines << QStringLiteral("statuses: ") + e.host.statuses.join(QStringLiteral(", "));
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_TRUE(memory.scans.empty()) << exchange();
    ASSERT_EQ(memory.words.size(), 1u) << exchange();
    EXPECT_EQ(memory.words[0], (KeptWord{{0x12, 0x34, 0x56}}));
    EXPECT_EQ(e.link->transli.lines(), QStringList({"18", "52", "86", "112"}));
    EXPECT_EQ(e.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(e.host.edit->text().isEmpty());
}

TEST(LinkEndToEnd, HangUpMidTransfer)
{
    EndToEnd e(QStringLiteral("timing latency=1 paced=yes\nfault hangup block=4 byte=9\n") + scans(8));
    e.settings.trennzeichenIndex = 1;
    e.link->B_TavikClick();
    // The fourth block never completes: the link looks for its bytes for a few seconds of
    // silence before it gives the block up, and the count stops.
    ASSERT_TRUE(e.waitUntil([&] { return e.pen.hungUp() && e.link->state() == 1004; }));
    ASSERT_FALSE(e.waitUntil([&] { return !e.link->Timer1->isActive(); }, 500));
    // The stalled fetch writes what it has into the text window.
    ASSERT_TRUE(e.waitUntil([&] { return !e.link->textWriter().hasPendingText(); }, 3000));
    EXPECT_EQ(e.host.edit->text(), expectedText(3)) << "the blocks before the hang-up, whole";

    // The user cancels: the port is found gone, and the program is usable again.
    e.link->UebertragungAbbrechenClick();
    ASSERT_TRUE(e.waitUntil([&] { return !e.link->Timer1->isActive(); }));
    EXPECT_TRUE(e.host.status() == QLatin1String("OFFLINE")
                || e.host.status() == QLatin1String("COM PORT ?"))
        << e.host.status().toStdString();
    EXPECT_TRUE(e.host.commandsEnabled);
    e.link->UebertragungAbbrechenClick();
    ASSERT_TRUE(e.waitIdle());
    EXPECT_EQ(e.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(e.host.edit->text(), expectedText(3));

    // A new fetch on the vanished device ends with the port's own reason.
    e.link->B_TavikClick();
    ASSERT_TRUE(e.waitUntil([&] { return !e.link->Timer1->isActive(); }));
    EXPECT_EQ(e.host.status(), QStringLiteral("COM PORT ?"));
    EXPECT_FALSE(e.host.detail.isEmpty());
}

TEST(LinkEndToEnd, EqualNeighboursWithTheHeaderOfTheSecondLost)
{
    // The pen holds two scans alike and two kept words alike; the first sending of the second
    // loses its header on the line. The bytes behind it show that the pen heard the
    // acknowledgement, so what comes after the repeat request is the second, not the first again.
    const QString memory = QStringLiteral("timing latency=1 erase=200 paced=yes\n"
                                          "fault drop block=2 byte=0\n"
                                          "word 0x01 0x02 0x03\nword 0x01 0x02 0x03\nword 0x04 0x05 0x06\n"
                                          "scan | same\nscan | same\nscan | last\n");
    {
        EndToEnd e(memory);
        e.settings.trennzeichenIndex = 1;
        e.link->B_TavikClick();
        ASSERT_TRUE(e.waitIdle()) << e.host.status().toStdString();
        EXPECT_EQ(e.host.edit->text(), QStringLiteral("same same last"));
        EXPECT_TRUE(e.host.statuses.contains(QStringLiteral("> REPEAT")));
    }
    {
        EndToEnd e(memory);
        e.settings.uebersetzungszeilen = 5;
        e.prompts.questionAnswers = {true};
        e.link->TavikLoeschenClick();
        ASSERT_TRUE(e.waitIdle(40000)) << e.host.status().toStdString();
        EXPECT_TRUE(e.host.statuses.contains(QStringLiteral("> REPEAT")));
        const PenMemory after = e.pen.memory();
        EXPECT_TRUE(after.scans.empty());
        EXPECT_EQ(after.words, (std::vector<KeptWord>{KeptWord{{1, 2, 3}}, KeptWord{{1, 2, 3}},
                                                      KeptWord{{4, 5, 6}}}));
    }
}
