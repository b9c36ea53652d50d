// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the pen link shows or asks while it runs: the status words, the animations, the
// pen commands, the fetched text, the modal messages and questions, the application title and
// the automatic save. The program's link window implements it over the main window and its
// message boxes; a program without windows implements it on a terminal.

#include "fetched_text.h"

#include <QString>

namespace vellix {

enum class LinkAnimation { Search, Copy, Erase };

class LinkFrontend {
public:
    virtual ~LinkFrontend() = default;

    virtual void setLinkStatus(const QString& text) = 0;
    // The cause behind "COM PORT ?"; empty clears it.
    virtual void setLinkStatusDetail(const QString& detail) = 0;
    virtual void setAnimationVisible(LinkAnimation animation, bool visible) = 0;
    virtual void setPenCommandsEnabled(bool enabled) = 0;
    // The text is hidden for the fetch (true) or shown again (false).
    virtual void setTextWindowCollapsed(bool collapsed) = 0;
    // Raises vellix::Error when the write fails.
    virtual void automaticSave() = 0;
    // A message of the main window's table ("@delTavik").
    virtual QString mainWord(const QString& key) = 0;

    // The fetched text goes here.
    virtual FetchedText& fetchedText() = 0;
    // The text takes no input from the user while the link writes into it.
    virtual void setTextInputEnabled(bool enabled) = 0;
    // Each tick gives the text the keyboard focus when it can take it.
    virtual void focusText() {}
    // A fetch replaces the selection: it is deleted before the fetch starts.
    virtual void deleteSelection() {}
    // The caret goes to the start of the text when the link goes off-line.
    virtual void caretToStart() {}

    // The application title (the task bar shows the character count during a fetch).
    virtual void setTitle(const QString& title) = 0;
    // A plain message with an OK button, captioned with the application title.
    virtual void showMessage(const QString& text) = 0;
    // An OK/Cancel question captioned "Vellix"; true on OK.
    virtual bool askQuestion(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
    virtual void beep() = 0;
    // The fetch was given up after too many failed blocks.
    virtual void reportConnectionError() = 0;
    // The no-data message ("No data are saved in the VELLIX.") in the interface language.
    virtual QString noDataText() = 0;

    // The fetch archive. A fetch of text begins: what it brings goes in after this point.
    virtual void fetchBegins() {}
    // The fetch that just ended added `charsAdded` characters at `baud`: they are stored
    // before the pen may be erased. True once stored (or with nothing to store); false, after
    // the user was told why, when they could not be, so that the pen keeps its text.
    virtual bool archiveFetch(int charsAdded, int baud)
    {
        (void)charsAdded;
        (void)baud;
        return true;
    }
    // The pen has acknowledged an erase.
    virtual void penErased() {}
};

// Keeps the text closed to the user's input for a scope, however it ends.
class TextInputClosed {
public:
    explicit TextInputClosed(LinkFrontend& frontend) : frontend_(frontend)
    {
        frontend_.setTextInputEnabled(false);
    }
    ~TextInputClosed() { frontend_.setTextInputEnabled(true); }
    TextInputClosed(const TextInputClosed&) = delete;
    TextInputClosed& operator=(const TextInputClosed&) = delete;

private:
    LinkFrontend& frontend_;
};

} // namespace vellix
