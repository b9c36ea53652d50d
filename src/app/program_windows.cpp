#include "program_windows.h"

#include "editor/t_main.h"

#include <QApplication>

namespace vellix {

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() = default;
ProgramWindows::ProgramWindows(ProgramWindows&&) noexcept = default;
ProgramWindows& ProgramWindows::operator=(ProgramWindows&&) noexcept = default;

namespace {

void createMain(ProgramWindows& w)
{
    // The settings file's reader joins here with the settings store.
    w.main = std::make_unique<T_Main>();
    w.created.append(w.main.get());
    // Closing the main window ends the program, whatever other window is still open.
    QObject::connect(w.main.get(), &T_Main::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
}

} // namespace

ProgramWindows createWindows()
{
    ProgramWindows w;
    createMain(w);
    // Next, in this order: T_Einstellungen, T_Info, T_Konfig, T_Suchen, T_RS232, T_tabelle.
    return w;
}

} // namespace vellix
