// SPDX-License-Identifier: GPL-3.0-or-later
// Hot-plug with the real link, port and emulated pen: the configured device is a by-id link
// in a dev folder of the test's own, created and removed while the program runs.

#include "doctor/device_watcher.h"
#include "editor/rich_edit.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_emulator.h"
#include "pen-emulator/scenario.h"
#include "link/support/link_rig.h"
#include "link/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellix;
using namespace vellix::doctor;

namespace {

const char* const kPen = "timing latency=0 first-block=0 erase=50\nscan quality=0 size=1 | Hallo Welt\n";

class HotPlug : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/dev/serial/by-id")));
        configured = dir.path() + QStringLiteral("/dev/serial/by-id/usb-Vellix_Pen_0001-if00-port0");
    }
    void plugIn(const QString& device)
    {
        ASSERT_TRUE(QFile::link(device, configured));
    }
    void pullOut()
    {
        ASSERT_TRUE(QFile::remove(configured));
    }

    QTemporaryDir dir;
    QString configured;
};

TEST_F(HotPlug, AutomaticFetchWaitsForTheDeviceAndStatusFollowsIt)
{
    test::ScriptedPrompts prompts;
    test::TestHost host;
    emulator::PenEmulator pen(emulator::parseScenario(QString::fromLatin1(kPen)));
    pen.start();
    PcSettings settings;
    settings.autoLoad = true;
    settings.autoSave = false;
    settings.comPortIndex = 0;
    settings.speedIndex = 8;
    auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    port->setDeviceResolver([this](int) { return configured; });
    T_RS232 link(std::move(port), host, [&] { return settings; });
    DeviceWatcher watcher(dir.path() + QStringLiteral("/dev"), [this] { return configured; });
    QObject::connect(&watcher, &DeviceWatcher::deviceAppeared, &link, [&] { link.deviceReturned(); });
    QObject::connect(&watcher, &DeviceWatcher::deviceGone, &link, [&] { link.deviceGone(); });

    // The automatic fetch at start finds no device.
    link.FormCreate();
    ASSERT_TRUE(test::waitUntil([&] { return host.status() == QLatin1String("COM PORT ?"); }, 10000));
    EXPECT_TRUE(host.textWindow()->isEmptyText());

    // The adapter is plugged in: the fetch that was asked for runs now.
    plugIn(pen.devicePath());
    ASSERT_TRUE(test::waitUntil([&] { return host.textWindow()->toPlainText().contains(QStringLiteral("Hallo Welt")); },
                                20000))
        << host.statuses.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !link.running() && !link.Timer1->isActive(); }, 10000));
    EXPECT_EQ(host.status(), QStringLiteral("OFFLINE"));

    // Pulled out while idle: the status line says so at once.
    pullOut();
    ASSERT_TRUE(test::waitUntil([&] { return host.status() == QLatin1String("COM PORT ?"); }, 10000));

    // Back again with nothing asked for: "COM PORT ?" clears and no fetch starts.
    const int before = host.textWindow()->toPlainText().size();
    plugIn(pen.devicePath());
    ASSERT_TRUE(test::waitUntil([&] { return host.status() == QLatin1String("OFFLINE"); }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return !link.Timer1->isActive(); }, 10000));
    EXPECT_EQ(host.textWindow()->toPlainText().size(), before);
    pen.stop();
}

TEST_F(HotPlug, AdaptersComingAndGoingAreReported)
{
    DeviceWatcher watcher(dir.path() + QStringLiteral("/dev"), [this] { return configured; });
    QSignalSpy changes(&watcher, &DeviceWatcher::serialDevicesChanged);
    QFile node(dir.path() + QStringLiteral("/dev/ttyUSB3"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_EQ(changes.last().at(0).toStringList(), QStringList {node.fileName()});
    EXPECT_TRUE(changes.last().at(1).toStringList().isEmpty());
    ASSERT_TRUE(node.remove());
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_EQ(changes.last().at(1).toStringList(), QStringList {node.fileName()});
}

} // namespace
