// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration dialog with the real link and serial port against the emulated pen:
// opening it reads the pen's status into the fields, OK writes the new configuration and
// the pen keeps it.
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_konfig.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_emulator.h"
#include "support/link_rig.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace vellix;
using namespace vellix::test;
using namespace vellix::emulator;

TEST(KonfigEndToEnd, ReadStatusChangeSourceAndWrite)
{
    EmulatorOptions options;
    options.keepLog = true;
    PenEmulator pen(parseScenario(QStringLiteral(
                        "timing latency=1\n"
                        "status version=2.5 free=40 battery=2\n"
                        "config mode=capture menu=ENGLISH source=DEUTSCH target=ENGLISH\n")),
                    options);
    ScriptedPrompts prompts;
    TestHost host;
    PcSettings settings;
    settings.autoLoad = false;
    settings.autoSave = false;
    settings.comPortIndex = 0;
    auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    const QString device = pen.devicePath();
    port->setDeviceResolver([device](int) { return device; });
    T_RS232 link(std::move(port), host, [&] { return settings; });
    T_Konfig dialog;
    link.setConfigExchange(&dialog);
    dialog.startRead = [&] { link.startReadConfiguration(); };
    dialog.startWrite = [&] { link.startWriteConfiguration(); };
    dialog.setLinkOffline = [&] { link.cancelConfiguration(); };
    link.FormCreate();
    pen.start();

    // Opening the dialog reads the status; the panel appears with the pen's values.
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.Panel1->isVisible() && !link.running(); }))
        << host.status().toStdString();
    EXPECT_EQ(dialog.Version->text(), QStringLiteral("    2.5"));
    EXPECT_EQ(dialog.GaugeSpeicher->value(), 60);
    EXPECT_EQ(dialog.GaugeSpannung->value(), 68);
    EXPECT_EQ(dialog.SpracheMenue->currentIndex(), 1);
    EXPECT_EQ(dialog.SpracheQuelle->currentIndex(), 0);
    EXPECT_TRUE(dialog.RB_texterfassung->isChecked());
    EXPECT_FALSE(dialog.B_OK->isEnabled()) << "nothing changed yet";
    EXPECT_TRUE(prompts.shown.isEmpty());

    // The user picks another text language: OK becomes available and writes it.
    dialog.SpracheQuelle->setFocus();
    T_Konfig::selectEntry(dialog.SpracheQuelle, 2);
    dialog.SpracheQuelleChange();
    ASSERT_TRUE(dialog.B_OK->isEnabled());
    dialog.B_OK->click();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !link.running() && !link.Timer1->isActive(); }))
        << host.status().toStdString();
    EXPECT_EQ(host.status(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("CONFIGURE <")));
    const PenConfig config = pen.memory().config;
    EXPECT_EQ(config.source, 2);
    EXPECT_EQ(config.menu, 1);
    EXPECT_EQ(config.mode, 0);
    pen.stop();
}
