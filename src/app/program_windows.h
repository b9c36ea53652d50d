// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows, made once at start in their fixed order and living for the whole
// run; the first is the main window. createWindows() makes them in that order and then
// connects the commands that cross from one window to another.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace vellix {

class EditingAids;
class T_Doctor;
namespace archive {
class ArchiveKeeper;
class T_Archiv;
}
namespace doctor {
class DeviceWatcher;
}
class HelpWindow;
class ProofingContext;
class T_Proofread;
class T_Einstellungen;
class T_Info;
class T_Konfig;
class T_Main;
class T_RS232;
class T_Suchen;
class T_tabelle;
namespace speech { class SpeechEngine; }

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(ProgramWindows&&) noexcept;
    ProgramWindows& operator=(ProgramWindows&&) noexcept;

    // Declared in creation order, so they are destroyed in the reverse order: the link
    // window ends its connection while the main window and the dialogs still exist.
    std::unique_ptr<HelpWindow> help;
    // The synthesiser outlives the main window, whose reading-aloud commands use it.
    std::unique_ptr<speech::SpeechEngine> speechEngine;
    std::unique_ptr<ProofingContext> proofing;  // outlives every window that uses it
    // Outlives every window that stores into it.
    std::unique_ptr<archive::ArchiveKeeper> archiveKeeper;
    std::unique_ptr<T_Main> main;
    std::unique_ptr<EditingAids> editingAids;
    std::unique_ptr<T_Einstellungen> einstellungen;
    std::unique_ptr<T_Info> info;
    std::unique_ptr<T_Konfig> konfig;
    std::unique_ptr<T_Suchen> suchen;
    std::unique_ptr<T_RS232> rs232;
    std::unique_ptr<T_tabelle> tabelle;
    std::unique_ptr<T_Doctor> doctor;
    std::unique_ptr<T_Proofread> proofread;
    std::unique_ptr<doctor::DeviceWatcher> deviceWatcher;
    std::unique_ptr<archive::T_Archiv> archiv;

    // The link window for the settings dialog, which is made before it.
    std::shared_ptr<QPointer<T_RS232>> linkSlot = std::make_shared<QPointer<T_RS232>>();

    // Every window in the order it was created.
    QList<QPointer<QWidget>> created;
};

// Creates the windows in their order and wires them to each other. The application title
// and the help file are set before (see main.cpp).
ProgramWindows createWindows();

} // namespace vellix
