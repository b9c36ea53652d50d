#include "program_windows.h"

#include "editor/t_main.h"
#include "language/t_multi_lang.h"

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
    // The end of loading the window: its translation table takes the current language.
    installMultiLang(w.main.get(), QStringLiteral("T_Main"));
    w.main->wordById = [main = w.main.get()](const QString& id) { return wordById(main, id); };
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
