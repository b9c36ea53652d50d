// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the program's fetch cycle, as the kill test needs it: the real link, serial port
// and archive fetch the pen on the given device at start, archive the fetch, save the text
// automatically and erase the pen (the question answered with OK), then exit. The kill test
// kills it at a random moment of that.
//
//   vellix-archive-fetch-child <archive file> <device> <data folder>
#include "archive/archive_keeper.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "soak/soak_host.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace vellix;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <archive file> <device> <data folder>\n", argv[0]);
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[2]);
    TApdComPort::setDefaultDeviceResolver([device](int) { return device; });

    archive::ArchiveKeeper keeper(QString::fromLocal8Bit(argv[1]));
    keeper.portName = [] { return QStringLiteral("COM 1"); };
    const QString problem = keeper.open();
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(problem));

    soak::SoakHost host(QString::fromLocal8Bit(argv[3]));
    soak::SoakPrompts prompts;
    prompts.answers.assign(8, true);

    PcSettings settings;
    settings.comPortIndex = 0;
    settings.speedIndex = 8;
    settings.autoLoad = true;
    settings.autoDelete = true;
    settings.autoSave = true;
    settings.uebersetzungszeilen = 0;
    settings.trennzeichenIndex = 2; // LF: one scan a line
    T_RS232 link(std::make_unique<TApdComPort>(ComPortSettings::penLink()), host, [&] { return settings; });
    link.setArchiver(&keeper);
    link.FormCreate();

    // Done when the link is idle again after the erase that follows the fetch (or after a
    // fetch that brought nothing).
    int idleTicks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        idleTicks = link.running() ? 0 : idleTicks + 1;
        if (idleTicks >= 3)
            app.exit(0);
    });
    watch.start(20);
    QTimer::singleShot(60000, [&] { app.exit(3); });
    return app.exec();
}
