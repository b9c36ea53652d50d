// SPDX-License-Identifier: GPL-3.0-or-later
// The link on a thread of its own, as the program runs it, with the text window shown during
// the fetch: in real time with the real serial port against the emulated pen on a
// pseudo-terminal. What the user sees keeps its order: blocks in order, each once and whole,
// the growing count, the repeat of a failed block, cancel, and the automatic save once the
// last block is in the window; and the pen's exchange goes on while the window is busy.
#include "editor/rich_edit.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_emulator.h"
#include "support/emulator_scans.h"
#include "support/link_rig.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vellix;
using namespace vellix::test;
using namespace vellix::emulator;

namespace {

class Threaded {
public:
    explicit Threaded(const QString& scenario)
        : pen(parseScenario(scenario), [] {
              EmulatorOptions options;
              options.strictLine = true;
              return options;
          }())
    {
        settings.autoLoad = false;
        settings.autoSave = true;
        settings.showTransmit = true;
        settings.comPortIndex = 0;
        settings.speedIndex = 8;
        settings.trennzeichenIndex = 1; // BLANK: one paragraph
        auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
        const QString device = pen.devicePath();
        port->setDeviceResolver([device](int) { return device; });
        link = std::make_unique<T_RS232>(std::move(port), host, [this] { return settings; });
        link->runOnOwnThread();
        link->FormCreate();
        pen.start();
    }
    ~Threaded()
    {
        link.reset();
        pen.stop();
    }
    bool waitIdle(int limitMs = 60000)
    {
        return waitUntil([this] { return !link->busy(); }, limitMs);
    }

    ScriptedPrompts prompts;
    TestHost host;
    PcSettings settings;
    PenEmulator pen;
    std::unique_ptr<T_RS232> link;
};

// The counts the status line showed, in the order shown.
std::vector<int> counts(const QStringList& statuses)
{
    std::vector<int> out;
    for (const QString& s : statuses) {
        bool number = false;
        const int n = s.toInt(&number);
        if (number)
            out.push_back(n);
    }
    return out;
}

} // namespace

TEST(LinkThread, ShownFetchKeepsTheOrderOfEverythingTheUserSees)
{
    struct Case {
        const char* name;
        const char* faults;
        bool repeat;
    };
    const Case cases[] = {
        {"clean line", "", false},
        {"a bad check byte is asked for again", "fault bad-check block=3\n", true},
    };
    for (const Case& c : cases) {
        Threaded t(QStringLiteral("timing latency=1 paced=yes\n") + QLatin1String(c.faults) + scans(20));
        t.link->B_TavikClick();
        ASSERT_TRUE(t.waitIdle()) << c.name << ": " << t.host.status().toStdString();
        EXPECT_EQ(t.host.edit->text(), expectedText(20)) << c.name;
        EXPECT_EQ(t.link->charsLoaded(), expectedText(20).size()) << c.name;
        EXPECT_EQ(t.host.status(), QStringLiteral("OFFLINE")) << c.name;
        EXPECT_EQ(t.host.statuses.contains(QStringLiteral("> REPEAT")), c.repeat) << c.name;
        // The automatic save ran once, with the last block in the window.
        EXPECT_EQ(t.host.savedTexts, QStringList{expectedText(20)}) << c.name;
        const std::vector<int> shown = counts(t.host.statuses);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << c.name << ": the count only grows";
        EXPECT_GE(shown.size(), 20u) << c.name;
        EXPECT_TRUE(t.host.commandsEnabled) << c.name;
        EXPECT_TRUE(t.host.edit->isEnabled()) << c.name;
        EXPECT_TRUE(t.prompts.shown.isEmpty()) << c.name;
    }
}

TEST(LinkThread, EmptyPenSaysSoInAMessageBoxAndTheCountIsZero)
{
    Threaded t(QStringLiteral("timing latency=1 paced=yes\n"));
    t.link->B_TavikClick();
    ASSERT_TRUE(t.waitIdle());
    ASSERT_EQ(t.prompts.shown.size(), 1);
    EXPECT_EQ(t.prompts.shown[0].text, t.link->Tx_leer->text());
    EXPECT_EQ(t.link->charsLoaded(), 0);
    EXPECT_EQ(t.host.saves, 1) << "the automatic save runs also after an empty fetch";
}

TEST(LinkThread, CancelMidFetchKeepsWholeBlocks)
{
    Threaded t(QStringLiteral("timing latency=1 paced=yes\n") + scans(200));
    t.settings.speedIndex = 4; // 9600 Bd: slow enough to cancel in the middle
    t.link->FormCreate();
    t.link->B_TavikClick();
    ASSERT_TRUE(waitUntil([&] { return counts(t.host.statuses).size() >= 5; }));
    t.link->UebertragungAbbrechenClick();
    ASSERT_TRUE(t.waitIdle());
    EXPECT_EQ(t.host.status(), QStringLiteral("OFFLINE"));
    const QString text = t.host.edit->text();
    int whole = 0;
    while (whole < 200 && expectedText(whole + 1).size() <= text.size())
        ++whole;
    EXPECT_GE(whole, 1);
    EXPECT_LT(whole, 200);
    EXPECT_EQ(text, expectedText(whole)) << "only whole blocks, in order";
    EXPECT_TRUE(t.host.savedTexts.isEmpty()) << "a cancelled fetch does not save";
}

TEST(LinkThread, ThePensExchangeGoesOnWhileTheWindowIsBusy)
{
    Threaded t(QStringLiteral("timing latency=1 paced=yes\n") + scans(400));
    t.link->B_TavikClick();
    ASSERT_TRUE(waitUntil([&] { return counts(t.host.statuses).size() >= 2; }));
    // The window is busy (a long repaint, say) and turns no event for a while.
    const std::size_t before = counts(t.host.statuses).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QCoreApplication::processEvents();
    const std::size_t after = counts(t.host.statuses).size();
    EXPECT_GE(after - before, 5u) << "blocks went on arriving and being answered meanwhile";
    t.link->UebertragungAbbrechenClick();
    ASSERT_TRUE(t.waitIdle());
}
