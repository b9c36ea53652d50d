#pragma once
// The program's windows, made once at start in their fixed order and living for the whole
// run; the first is the main window. Each window added later is one step in
// createWindows(), after the windows it needs.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace vellix {

class T_Main;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(ProgramWindows&&) noexcept;
    ProgramWindows& operator=(ProgramWindows&&) noexcept;

    // Declared in creation order, so they are destroyed in the reverse order.
    std::unique_ptr<T_Main> main;

    // Every window in the order it was created.
    QList<QPointer<QWidget>> created;
};

// Creates the windows in their order and wires them to each other. The application title
// and the help file are set before (see main.cpp).
ProgramWindows createWindows();

} // namespace vellix
