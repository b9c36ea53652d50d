// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one door through which the program talks to the user in modal boxes: message boxes,
// the OK/Cancel question, the default beep and the common dialogs. The program runs with
// QtPrompts; tests install a scripted implementation so that no test ever blocks on a dialog.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QPrinter;

namespace vellix {

struct FileDialogRequest {
    QString title;
    QString directory;      // first folder shown
    QString fileName;       // proposed file name
    QStringList filters;    // "Rich Text (*.rtf)", ... in the order of the filter index
    int filterIndex = 1;    // 1-based, as the program's filter entries count
    // Per filter entry, in its order: the suffix a name typed without one gets while that
    // entry shows (empty: none, the name is taken as typed).
    QStringList filterSuffixes;
    // Told at once, with the 1-based entry, whenever the user picks another file type.
    std::function<void(int filterIndex)> typeChanged;
    bool confirmOverwrite = false;
};

struct FileDialogResult {
    bool accepted = false;
    QString fileName;
    int filterIndex = 1;    // 1-based index of the filter showing at the end
};

// The font dialog of the text window: font, style, size, underline and strike-out as Qt's
// font dialog offers them, and the colour of the text.
struct TextFontRequest {
    QFont font;
    QColor color;
    // The dialog's own texts in the interface language (Qt translates its font dialog).
    QString colorCaption;    // the caption of the colour list, with its accelerator
    QStringList colorNames;  // the sixteen standard colours, in the order of standardTextColors()
    QString customColor;     // a colour that is none of them; %1 stands for its #RRGGBB value
    QString otherColor;      // the button that opens the colour dialog, with its accelerator
};

// The sixteen standard text colours, black first.
const QList<QColor>& standardTextColors();

class Prompts {
public:
    virtual ~Prompts() = default;

    // Plain message box with an OK button.
    virtual void message(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A notice with the information icon and a single Cancel button: what the user asked for
    // cannot be done, and there is nothing to confirm.
    virtual void information(QWidget* parent, const QString& text, const QString& caption)
    {
        message(parent, text, caption);
    }
    // Question with OK and Cancel; true only for OK.
    virtual bool question(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A plain message box with a second button that offers a command; true when the user
    // chose the command. Without a box of that kind it is a plain message.
    virtual bool messageWithAction(QWidget* parent, const QString& text, const QString& caption,
                                   const QString& action)
    {
        Q_UNUSED(action);
        message(parent, text, caption);
        return false;
    }
    // The application-wide error box for failures raised by command handlers.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The system's default beep.
    virtual void beep() = 0;

    virtual FileDialogResult openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual FileDialogResult saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Font and colour dialogs: true when the user confirmed; the value is changed only then.
    virtual bool chooseFont(QWidget* parent, QFont& font) = 0;
    virtual bool chooseColor(QWidget* parent, QColor& color) = 0;
    // The font dialog of the text window; on OK, font and colour of the request are the chosen.
    virtual bool chooseTextFont(QWidget* parent, TextFontRequest& request) = 0;
    // Print dialog and printer set-up on the given printer; true when confirmed.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;
    virtual bool printSetup(QWidget* parent, QPrinter& printer) = 0;
};

// The prompts in force. Qt's by default; setPrompts(nullptr) restores them.
Prompts& prompts();
void setPrompts(Prompts* prompts);

// Runs a command handler body; a vellix::Error or std::exception it raises is shown in the
// application-wide error box and the program goes on. Returns false when it failed.
template <typename F>
bool runGuarded(QWidget* parent, F&& body);

// The application title: the task-bar text and the caption of plain message boxes.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace vellix

#include "prompts_impl.h"
