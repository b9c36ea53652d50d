// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: the single-instance guard first, then the application title and the help
// file, then the windows in their order, then the event loop until the main window closes.
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "editor/t_main.h"
#include "link/t_rs232.h"

#include "platform/application_title.h"
#include "platform/help.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    // Before anything else: a second start ends here, silently, without a window.
    vellix::SingleInstanceGuard guard;
    if (guard.acquire(vellix::SingleInstanceGuard::defaultFolder())
        == vellix::SingleInstanceGuard::Result::AlreadyRunning)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellix"));
    // The desktop matches the window to its launcher and icon by this name (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vellix.vellix"));
    QIcon icon = QIcon::fromTheme(QStringLiteral("vellix"));
    if (icon.isNull()) {
        for (int size : {16, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/vellix-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false);  // the main window's close ends the run
    vellix::setApplicationTitle(QStringLiteral("Vellix"));
    vellix::setHelpFile(QStringLiteral("Vellx_d.hlp"));

    vellix::ProgramWindows windows = vellix::createWindows();
    // The pen's exchange runs beside the windows, so that painting the text never holds it
    // up. (Tests that drive the link tick by tick make the same windows and keep it here.)
    windows.rs232->runOnOwnThread();
    windows.main->show();
    return app.exec();
}
