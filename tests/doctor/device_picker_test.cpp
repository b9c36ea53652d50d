// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog's device list describes each adapter as the connection doctor does,
// and choosing one puts only its path into the field.

#include "doctor/serial_device_scan.h"
#include "fixture_tree.h"
#include "settings/t_einstellungen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellix;

TEST(DevicePicker, EntriesCarryTheDoctorsDescription)
{
    test::FixtureTree tree;
    test::UsbAdapter ftdi;
    ftdi.tty = QStringLiteral("ttyUSB0");
    ftdi.vendor = QStringLiteral("0403");
    ftdi.product = QStringLiteral("6001");
    ftdi.manufacturer = QStringLiteral("FTDI");
    ftdi.model = QStringLiteral("FT232R USB UART");
    ftdi.serial = QStringLiteral("A10K3XYZ");
    ftdi.byId = QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    tree.adapter(ftdi);

    T_Einstellungen dialog;
    dialog.setDeviceRoots(tree.roots());
    PcSettings s;
    s.comPortIndex = 0;
    s.comDevice = QStringLiteral("/dev/ttyS0");
    dialog.setRecord(s);

    QComboBox* picker = dialog.findChild<QComboBox*>(QStringLiteral("ComDevice"));
    ASSERT_NE(picker, nullptr);
    const QString node = tree.path(QStringLiteral("dev/ttyUSB0"));
    const QString byId = tree.path(QStringLiteral("dev/serial/by-id/") + ftdi.byId);
    const QString described = doctor::describeDevice(tree.roots(), node).description();
    EXPECT_EQ(described, QStringLiteral("FTDI FT232R USB UART (0403:6001, S/N A10K3XYZ)"));
    QStringList texts, paths;
    for (int i = 0; i < picker->count(); ++i) {
        texts << picker->itemText(i);
        paths << picker->itemData(i).toString();
    }
    EXPECT_EQ(paths, (QStringList {node, byId}));
    EXPECT_EQ(texts, (QStringList {node + QStringLiteral(" – ") + described, byId + QStringLiteral(" – ") + described}));

    // Down in the field takes the next entry: the field holds its path, not its description.
    EXPECT_EQ(picker->currentText(), QStringLiteral("/dev/ttyS0"));
    QTest::keyClick(picker->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(picker->lineEdit()->text(), paths.at(picker->currentIndex()));
    EXPECT_EQ(dialog.comDevice(1), paths.at(picker->currentIndex()));
}
