// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the pen link drives in the main window: the text window, panel 0 of the status line,
// the three animations, the pen commands and the automatic save. The main window implements
// it; tests use a small host with a real RichEdit.

#include "core/link_frontend.h"

#include <QString>

namespace vellix {

class RichEdit;

class LinkHost {
public:
    virtual ~LinkHost() = default;

    virtual RichEdit* textWindow() = 0;                       // RichEdit1
    virtual void setLinkStatus(const QString& text) = 0;      // StatusLine panel 0
    // The cause behind "COM PORT ?" (the port error's own text), reachable from panel 0;
    // empty clears it.
    virtual void setLinkStatusDetail(const QString& detail) = 0;
    virtual void setAnimationVisible(LinkAnimation animation, bool visible) = 0;
    // Enables or disables exactly B_Tavik, B_Loeschen, TavikLesen, TavikLoeschen and
    // TAVIKKonfigurieren.
    virtual void setPenCommandsEnabled(bool enabled) = 0;
    // Takes the text window out of its client alignment with height 0 (true) or puts it
    // back (false).
    virtual void setTextWindowCollapsed(bool collapsed) = 0;
    // The automatic save: the document in its current format to the data folder followed
    // by "LastTXT.rtf". Raises vellix::Error when the write fails.
    virtual void automaticSave() = 0;
    // A message of the main window's translation table ("@delTavik").
    virtual QString mainWord(const QString& key) = 0;
    // The connection doctor, offered with the connection error message: the caption of its
    // command (empty when the program has none) and the command itself.
    virtual QString connectionDoctorCaption() { return {}; }
    virtual void showConnectionDoctor() {}
};

} // namespace vellix
